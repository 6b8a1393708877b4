#pragma once

namespace tolvane {

class MainWindow;

// The Convert command: checks the list, the output folder and the options,
// refusing with a warning, then converts every listed file behind the
// progress dialog.
void StartConversion(MainWindow& window);

}  // namespace tolvane
