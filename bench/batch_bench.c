/* The floor of the batch benchmark: nothing but the rename calls of a batch and of its undo.
 *
 *   batch_bench_floor PAIRS
 *
 * PAIRS holds "from\0to\0" records. Renames each from to its to in order, then each to back to its
 * from, last first, and prints the seconds of each pass:
 *   forward 0.123456
 *   back 0.123456
 * batch_bench.py builds and runs it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s PAIRS\n", argv[0]);
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  if (!in) {
    perror(argv[1]);
    return 1;
  }
  fseek(in, 0, SEEK_END);
  const long size = ftell(in);
  fseek(in, 0, SEEK_SET);
  char* data = malloc((size_t)size + 1);
  if (!data || fread(data, 1, (size_t)size, in) != (size_t)size) {
    perror("read");
    return 1;
  }
  fclose(in);
  data[size] = '\0';

  size_t count = 0, cap = 1024;
  char** paths = malloc(cap * sizeof *paths);
  for (char* p = data; p < data + size; p += strlen(p) + 1) {
    if (count == cap) paths = realloc(paths, (cap *= 2) * sizeof *paths);
    paths[count++] = p;
  }
  const size_t pairs = count / 2;

  size_t failed = 0;
  double t0 = now();
  for (size_t i = 0; i < pairs; ++i) failed += rename(paths[2 * i], paths[2 * i + 1]) != 0;
  double t1 = now();
  for (size_t i = pairs; i-- > 0;) failed += rename(paths[2 * i + 1], paths[2 * i]) != 0;
  double t2 = now();
  printf("forward %.6f\nback %.6f\n", t1 - t0, t2 - t1);
  if (failed) fprintf(stderr, "%zu renames failed\n", failed);
  free(paths);
  free(data);
  return failed != 0;
}
