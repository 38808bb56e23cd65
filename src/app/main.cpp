/*
 * Entry point of the start program the user runs; StartProgram::run does all the work.
 */
#include "app/StartProgram.h"

int main(int argc, char **argv)
{
    return StartProgram::run(argc, argv);
}
