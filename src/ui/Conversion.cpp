/*
 * Runs the Convert command. StartConversion copies the output folder box and the selected format
 * into the run record, and RefusalText runs the checks in a fixed order and stops at the first
 * failure. Only when every check passes does it prepare the run choices, remember the folder and
 * convert behind the progress dialog. DesktopRefusalText turns a refusal from the shared pre-run
 * check into the catalogue's message. A refusal shows one warning; whether the status bar also
 * says the conversion is not complete depends on the kind of refusal.
 */
#include "ui/Conversion.h"

#include <QComboBox>

#include <optional>

#include "cli/RunCheck.h"
#include "engine/ConversionJob.h"
#include "engine/ConversionRun.h"
#include "engine/OutputNaming.h"
#include "engine/Watermark.h"
#include "formats/FormatCatalogue.h"
#include "inputs/RecentFolders.h"
#include "platform/FileSystem.h"
#include "settings/SettingValues.h"
#include "settings/SettingsFile.h"
#include "settings/TextLimits.h"
#include "ui/MainWindow.h"
#include "ui/ProgressDialog.h"
#include "ui/UiText.h"

namespace tolvane {

namespace {

// Converting with an explicit length takes the whole string as UTF-8, including any embedded zero
// byte.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The catalogue message of a refusal of the shared pre-run check.
QString DesktopRefusalText(AppContext& app, const Refusal& refusal) {
    const QString argument = FromUtf8(refusal.argument);
    switch (refusal.reason) {
    case RefusalReason::TextTooLong:
        // This message is built here in English with the limits filled in, rather than taken from
        // the catalogue.
        return QStringLiteral("Text too long: %1 (at most %2 bytes and %3 lines)")
            .arg(argument)
            .arg(kMaxSettingTextBytes)
            .arg(kMaxSettingTextLines);
    case RefusalReason::FilenameMask: return UiText(app, "Msg", "Invalid filename mask", argument);
    case RefusalReason::InvalidValue:
        // Width and height have messages of their own; any other setting falls back to the console
        // wording inside the general message.
        if (refusal.argument == "width") return UiText(app, "Msg", "Invalid width");
        if (refusal.argument == "height") return UiText(app, "Msg", "Invalid height");
        return UiText(app, "Msg", "Invalid setting value", FromUtf8(ConsoleRefusalText(refusal)));
    case RefusalReason::WatermarkFont: return UiText(app, "Msg", "Invalid watermark font", argument);
    case RefusalReason::WatermarkImage:
        if (refusal.argument.empty()) return UiText(app, "Msg", "Empty watermark image");
        return UiText(app, "Msg", "Invalid watermark image", argument);
    case RefusalReason::WatermarkPicture:
        // The refusal's argument is not used here; the message names the configured watermark
        // image instead.
        return UiText(app, "Msg", "Invalid watermark image", FromUtf8(app.settings.watermark.image));
    case RefusalReason::DepthConflict: return UiText(app, "Msg", "Invalid setting value", argument);
    }
    // Reached only for a reason value outside the listed cases; the bare argument is shown.
    return argument;
}

// The first check that fails, as its warning text; empty when all pass.
// `stopped` tells whether the status bar reads "Conversion stopped".
QString RefusalText(AppContext& app, std::optional<WatermarkResources>& watermark, bool& stopped) {
    const ConversionSettings& settings = app.settings;
    // Set up front so that every early return below counts as stopped.
    stopped = true;
    if (app.inputs.Empty()) return UiText(app, "Msg", "Empty input files");
    if (const std::optional<Refusal> refusal = CheckTextLengths(settings)) return DesktopRefusalText(app, *refusal);
    std::string& folder = app.run.outputFolder;
    if (folder.empty()) return UiText(app, "Msg", "Empty output folder");
    // The slashed folder is written back into the run record, so the later checks and
    // RememberOutputFolder see the slashed form.
    folder = WithTrailingSlash(folder);
    if (StatPath(folder).kind != PathKind::Folder) return UiText(app, "Msg", "Invalid output folder", FromUtf8(folder));
    if (const std::optional<Refusal> refusal = CheckFilenameMask(settings)) return DesktopRefusalText(app, *refusal);
    // This check may fill `watermark`, which the caller keeps for the whole run.
    const std::optional<Refusal> refusal = CheckSettingValues(settings, app.run.conversion, watermark);
    if (!refusal) {
        stopped = false;
        return {};
    }
    // A watermark that cannot be loaded leaves the run prepared, not stopped.
    stopped = refusal->reason != RefusalReason::WatermarkFont && refusal->reason != RefusalReason::WatermarkImage &&
              refusal->reason != RefusalReason::WatermarkPicture;
    return DesktopRefusalText(app, *refusal);
}

}  // namespace

void StartConversion(MainWindow& window) {
    Desktop& desktop = window.desktop();
    AppContext& app = desktop.app;
    // Trimmed so that stray spaces around the typed folder do not become part of the path.
    app.run.outputFolder = window.folderBox()->currentText().trimmed().toUtf8().toStdString();
    app.run.conversion = window.SelectedFormat();
    window.SetStatus(UiText(app, "General", "Preparing"));

    bool stopped = false;
    // The font of a text watermark, or the decoded picture of a picture
    // watermark, stays loaded for the whole run.
    std::optional<WatermarkResources> watermark;
    const QString refusal = RefusalText(app, watermark, stopped);
    if (!refusal.isEmpty()) {
        if (stopped) window.SetStatus(UiText(app, "Msg", "Conversion is not complete"));
        ShowWarning(desktop, refusal, &window);
        return;
    }

    // A false answer returns without a warning, leaving the status at Preparing.
    if (!PrepareRunChoices(app.job.choices, app.settings, app.run)) return;
    RememberOutputFolder(app.settings, app.run.outputFolder);
    window.FillOutputFolderBox();
    window.SetStatus(UiText(app, "General", "Converting"));
    // `watermark` lives in this frame, so the pointer stays valid while RunProgressDialog runs the
    // work; the text callback discards whatever it is given.
    const ConversionWork work{app.settings, app.run, app.inputs, app.job, app.progress,
                              watermark ? &*watermark : nullptr,
                              [](std::string_view) {}, {}};
    RunProgressDialog(window, static_cast<int>(app.inputs.Size()), [&work] { RunConversion(work); });
}

}  // namespace tolvane
