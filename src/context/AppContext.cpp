/*
 * Clears the run state, job record and input set for a new list of files, and reads the program
 * folder again; the settings, catalogue and progress are left unchanged.
 */
#include "context/AppContext.h"

#include "platform/Paths.h"

namespace tolvane {

void ResetProject(AppContext& context) {
    RunState& run = context.run;
    run.programFolder = ProgramFolder();
    run.consoleMode = false;
    run.interfaceChanged = InterfaceChange::None;
    ResetJob(context.job);
    run.inputRoot.clear();
    run.outputFolder.clear();
    run.conversion.clear();
    run.preferencesPage = 0;
    context.inputs.Clear();
}

}  // namespace tolvane
