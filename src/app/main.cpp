/*
 * Parses the arguments, hands them to the large-job restart, then runs the program.
 */
#include "app/LargeJobStart.h"
#include "app/RunModes.h"

int main(int argc, char** argv) {
    const tolvane::Parameters params = tolvane::ParametersFromArguments(argc, argv);
    tolvane::RestartForLargeJob(params, argv);
    return tolvane::RunProgram(params);
}
