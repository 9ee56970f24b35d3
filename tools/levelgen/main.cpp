/*
 * Hands the command line to levelgen::Main and returns its exit code.
 */
#include "levelgen/LevelGen.h"

int main(int argc, char** argv) { return levelgen::Main(argc, argv); }
