#include "ui/Conversion.h"

#include <QComboBox>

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

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The first check that fails, as its warning text; empty when all pass.
// `stopped` tells whether the status bar reads "Conversion stopped".
QString RefusalText(AppContext& app, WatermarkResources& watermarkResources, bool& stopped) {
    const ConversionSettings& settings = app.settings;
    stopped = true;
    if (app.inputs.Empty()) return UiText(app, "Msg", "Empty input files");
    if (const std::string key = FirstOverlongSetting(settings); !key.empty())
        return QStringLiteral("Text too long: %1 (at most %2 bytes and %3 lines)")
            .arg(FromUtf8(key))
            .arg(kMaxSettingTextBytes)
            .arg(kMaxSettingTextLines);
    std::string& folder = app.run.outputFolder;
    if (folder.empty()) return UiText(app, "Msg", "Empty output folder");
    folder = WithTrailingSlash(folder);
    if (StatPath(folder).kind != PathKind::Folder) return UiText(app, "Msg", "Invalid output folder", FromUtf8(folder));
    if (NameLeavesFolder(settings.advanced.filenameMask))
        return UiText(app, "Msg", "Invalid filename mask", FromUtf8(settings.advanced.filenameMask));
    if (settings.transform.doImageResize != 0 && settings.transform.imageWidth == 0)
        return UiText(app, "Msg", "Invalid width");
    if (settings.transform.doImageResize != 0 && settings.transform.imageHeight == 0)
        return UiText(app, "Msg", "Invalid height");
    stopped = false;
    const WatermarkSettings& watermark = settings.watermark;
    if (Is(watermark.doWatermark, WatermarkKind::Text) && !LoadWatermarkResources(settings, watermarkResources))
        return UiText(app, "Msg", "Invalid watermark font", FromUtf8(watermark.font));
    if (Is(watermark.doWatermark, WatermarkKind::Image)) {
        if (watermark.image.empty()) return UiText(app, "Msg", "Empty watermark image");
        const PathStatus image = StatPath(watermark.image);
        if (image.kind != PathKind::File || image.size == 0 || !LoadWatermarkResources(settings, watermarkResources))
            return UiText(app, "Msg", "Invalid watermark image", FromUtf8(watermark.image));
    }
    return {};
}

}  // namespace

void StartConversion(MainWindow& window) {
    Desktop& desktop = window.desktop();
    AppContext& app = desktop.app;
    app.run.outputFolder = window.folderBox()->currentText().trimmed().toUtf8().toStdString();
    const int formatIndex = window.formatBox()->currentData().toInt();
    const auto catalogue = OutputCatalogue();
    app.run.conversion = formatIndex >= 0 && formatIndex < static_cast<int>(catalogue.size())
                             ? std::string(catalogue[formatIndex].extension)
                             : std::string();
    window.SetStatus(UiText(app, "General", "Preparing"));

    bool stopped = false;
    // The font of a text watermark, or the decoded picture of a picture
    // watermark, stays loaded for the whole run.
    WatermarkResources watermark;
    const QString refusal = RefusalText(app, watermark, stopped);
    if (!refusal.isEmpty()) {
        if (stopped) window.SetStatus(UiText(app, "Msg", "Conversion is not complete"));
        ShowWarning(desktop, refusal, &window);
        return;
    }

    if (!PrepareRunChoices(app.job.choices, app.settings, app.run)) return;
    RememberOutputFolder(app.settings, app.run.outputFolder);
    window.FillOutputFolderBox();
    window.SetStatus(UiText(app, "General", "Converting"));
    const ConversionWork work{app.settings, app.run, app.inputs, app.job, app.progress,
                              !Is(app.settings.watermark.doWatermark, WatermarkKind::None) ? &watermark : nullptr,
                              [](std::string_view) {}};
    RunProgressDialog(window, static_cast<int>(app.inputs.Size()), [&work] { RunConversion(work); });
}

}  // namespace tolvane
