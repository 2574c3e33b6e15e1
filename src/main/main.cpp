/*
 * Entry point: hands the arguments to nivra::run and returns its exit status.
 */
#include "app/app.hpp"

int main(int argc, char** argv) { return nivra::run(argc, argv); }
