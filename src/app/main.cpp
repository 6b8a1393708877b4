#include "app/RunModes.h"

int main(int argc, char** argv) {
    return tolvane::RunProgram(tolvane::ParametersFromArguments(argc, argv));
}
