/*
 * Program entry point; all start-up work happens in tolvo::run.
 */
#include "startup.hpp"

int main() { tolvo::run(); }
