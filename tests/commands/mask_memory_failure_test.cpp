// A listing whose mask is a regular expression, with the K-th allocation of PCRE2 failing, for every K
// until the call goes through. PCRE2 takes its memory with malloc, which a replaced operator new never
// sees, so this program replaces malloc itself and fails only the calls that come from PCRE2's library
// (the other memory tests fail the program's own allocations). Each failure must either refuse the call
// with the memory text or leave the answer whole: a name must never be left out as if it did not match.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <dlfcn.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "commands/dispatch.hpp"
#include "support/temp_folder.hpp"

#if !defined(__SANITIZE_ADDRESS__)

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
}

namespace {

// Per thread, so that a helper thread of a library never takes the armed failure; constant-initialised,
// since malloc is called before anything else runs.
thread_local long countdown = -1;
thread_local bool fired = false;
thread_local bool asking = false;     // within dladdr, whose own allocations are never failed
const void* pcre2_library = nullptr;  // where PCRE2's library is loaded

// Whether the allocation asked for from `caller` is PCRE2's, and the one that is to fail.
bool fail_now(const void* caller) {
  if (countdown < 0 || asking) return false;
  asking = true;
  Dl_info info;
  const bool from_pcre2 = ::dladdr(caller, &info) != 0 && info.dli_fbase == pcre2_library;
  asking = false;
  if (!from_pcre2 || countdown-- != 0) return false;
  fired = true;
  errno = ENOMEM;
  return true;
}

}  // namespace

// The C library's own allocator does the work.
extern "C" void* malloc(std::size_t size) {
  return fail_now(__builtin_return_address(0)) ? nullptr : __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) { return __libc_calloc(count, size); }
extern "C" void* realloc(void* p, std::size_t size) { return __libc_realloc(p, size); }
extern "C" void free(void* p) { __libc_free(p); }

#endif

namespace {

using tolvo::testing::TempFolder;
namespace bj = boost::json;

const std::string memory_refusal = "\"memoria insuficiente para esta orden\"";

TEST(MaskMemoryFailure, EveryFailedAllocationOfTheExpressionRefusesTheListingOrLeavesItWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer owns malloc, which this test replaces";
#else
  Dl_info info;
  void* compile = ::dlsym(RTLD_DEFAULT, "pcre2_compile_8");
  ASSERT_TRUE(compile && ::dladdr(compile, &info)) << "PCRE2's library not found";
  pcre2_library = info.dli_fbase;

  TempFolder dir;
  for (const char* name : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0100.png", "otra.txt", "vIMG_0003.jpg"})
    dir.file(name, name);
  // The second expression is matched by the interpreter, whose first match takes memory of its own:
  // with the JIT the match needs none.
  for (const char* mask : {R"(:^IMG_(\\d+))", R"(:(*NO_JIT)^IMG_(\\d+))"}) {
    SCOPED_TRACE(mask);
    const bj::value args = bj::parse(R"({"opts":{"path":")" + dir.path() + R"(","mask":")" + mask +
                                     R"(","recursive":false,"include_files":true,"include_dirs":false}})");
    tolvo::AppState state;
    const auto whole = tolvo::dispatch_command("list_dir", args, state);
    ASSERT_TRUE(whole && whole->ok) << (whole ? whole->json : "declined");
    // Each name with its captures after "=".
    std::vector<std::string> listed;
    const bj::value entries = bj::parse(whole->json);
    for (const bj::value& entry : entries.as_array()) {
      std::string name(entry.at("info").at("name").as_string());
      for (const bj::value& capture : entry.at("info").at("regexp_matches").as_array())
        name += "=" + std::string(capture.as_string());
      listed.push_back(name);
    }
    ASSERT_EQ(listed, (std::vector<std::string>{"IMG_0001=0001", "IMG_0002=0002", "IMG_0100=0100"}));

    long k = 0;
    for (;; ++k) {
      ASSERT_LT(k, 100000) << "the call never ran through";
      countdown = k;
      fired = false;
      const auto answer = tolvo::dispatch_command("list_dir", args, state);
      countdown = -1;
      ASSERT_TRUE(answer.has_value()) << "failing allocation " << k;
      if (!fired) {
        EXPECT_EQ(answer->json, whole->json);
        break;
      }
      if (answer->ok)
        EXPECT_EQ(answer->json, whole->json) << "failing allocation " << k;
      else
        EXPECT_EQ(answer->json, memory_refusal) << "failing allocation " << k;
    }
    EXPECT_GT(k, 0) << "no allocation failed: the test saw nothing";
  }
#endif
}

}  // namespace
