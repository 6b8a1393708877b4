#include "ui/PreviewPane.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <optional>

#include "cli/RunCheck.h"
#include "formats/Bitmap.h"
#include "engine/ConversionJob.h"
#include "engine/ImagePipeline.h"
#include "engine/Watermark.h"
#include "settings/FailureText.h"
#include "ui/UiText.h"

namespace tolvane {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Any output bitmap (palette, grey, 16 bits a sample, floating point) as an
// ARGB picture no larger than kPreviewSide a side.
QImage ToPicture(FIBITMAP* bitmap) {
    // Made small first, so that no copy of a large output is made in full.
    Bitmap small;
    if (FreeImage_GetWidth(bitmap) > kPreviewSide || FreeImage_GetHeight(bitmap) > kPreviewSide) {
        small.reset(FreeImage_MakeThumbnail(bitmap, kPreviewSide, FALSE));
        if (small) bitmap = small.get();
    }
    Bitmap standard;
    FIBITMAP* source = bitmap;
    switch (FreeImage_GetImageType(bitmap)) {
        case FIT_BITMAP:
        case FIT_RGB16:
        case FIT_RGBA16: break;  // ConvertTo32Bits takes these
        case FIT_RGBF:
        case FIT_RGBAF:
            standard.reset(FreeImage_ToneMapping(bitmap, FITMO_DRAGO03));
            source = standard.get();
            break;
        default:
            standard.reset(FreeImage_ConvertToStandardType(bitmap, TRUE));
            source = standard.get();
    }
    if (!source) return {};
    Bitmap rgba(FreeImage_ConvertTo32Bits(source));
    if (rgba && (FreeImage_GetWidth(rgba.get()) > kPreviewSide || FreeImage_GetHeight(rgba.get()) > kPreviewSide))
        rgba.reset(FreeImage_MakeThumbnail(rgba.get(), kPreviewSide, FALSE));
    if (!rgba) return {};
    const int width = static_cast<int>(FreeImage_GetWidth(rgba.get()));
    const int height = static_cast<int>(FreeImage_GetHeight(rgba.get()));
    QImage picture(width, height, QImage::Format_ARGB32);
    if (picture.isNull()) return {};
    // FreeImage keeps rows bottom up, each pixel as B, G, R, A: the bytes of
    // an ARGB32 pixel on this byte order.
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(height - 1 - y), FreeImage_GetScanLine(rgba.get(), y),
                    static_cast<size_t>(width) * 4);
    return picture;
}

}  // namespace

PreviewResult RenderPreviewFile(const ConversionSettings& settings, const std::string& extension,
                                const std::string& path, const std::string& scratchFolder,
                                const std::atomic<bool>* keepRunning) {
    PreviewResult result;
    result.path = path;
    result.extension = extension;
    std::optional<WatermarkResources> watermark;
    if (const std::optional<Refusal> refusal = CheckSettingValues(settings, extension, watermark)) {
        result.failure = ConsoleRefusalText(*refusal);
        return result;
    }
    RunState run;
    run.conversion = extension;
    ConversionJob job;
    if (!PrepareRunChoices(job.choices, settings, run)) {
        result.failure = "the output format's options exclude each other";
        return result;
    }
    ConversionFile file = StartFile(job.choices, path, std::string());
    RenderedPreview preview;
    if (!RenderPreview(settings, job, file, watermark ? &*watermark : nullptr, scratchFolder, preview, keepRunning)) {
        result.failure = FailureText(file.failure);
        result.stopped = preview.stopped;
        return result;
    }
    result.width = static_cast<int>(FreeImage_GetWidth(preview.bitmap.get()));
    result.height = static_cast<int>(FreeImage_GetHeight(preview.bitmap.get()));
    result.bitsPerPixel = static_cast<int>(FreeImage_GetBPP(preview.bitmap.get()));
    result.outputBytes = preview.outputBytes;
    result.picture = ToPicture(preview.bitmap.get());
    return result;
}

PreviewPane::PreviewPane(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("previewPane");
    picture_ = new QLabel;
    picture_->setAlignment(Qt::AlignCenter);
    // The picture follows the pane's size, never the other way round.
    picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    picture_->setMinimumSize(120, 90);
    info_ = new QLabel(UiText(app_, "General", "Preview empty"));
    info_->setWordWrap(true);
    info_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    info_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* column = new QVBoxLayout(this);
    column->addWidget(picture_, 1);
    column->addWidget(info_);
    // Room for about two dozen characters a line and four lines of text
    // (the size and the bytes), or the lines the hint needs in the user's
    // language, however narrow the window gets.
    const int narrowest = fontMetrics().averageCharWidth() * 24;
    setMinimumWidth(narrowest);
    const QMargins margins = column->contentsMargins();
    info_->setMinimumHeight(std::max(fontMetrics().lineSpacing() * 4,
                                     info_->heightForWidth(narrowest - margins.left() - margins.right())));
    connect(&watcher_, &QFutureWatcher<PreviewResult>::finished, this, &PreviewPane::Finished);
}

// A preview still rendering has nowhere to go: it stops at its next step,
// so that the process can end soon after the window closes.
PreviewPane::~PreviewPane() {
    watcher_.disconnect();
    StopRunning();
}

void PreviewPane::StopRunning() {
    if (keepRunning_) *keepRunning_ = false;
}

void PreviewPane::Show(const std::string& path, const std::string& extension, const ConversionSettings& settings) {
    if (path.empty()) {
        waiting_.reset();
        // A render still running is of a file no longer selected.
        showRunning_ = false;
        StopRunning();
        shown_ = PreviewResult{};
        picture_->clear();
        info_->setText(UiText(app_, "General", "Preview empty"));
        return;
    }
    Request request{settings, path, extension};
    if (watcher_.isRunning()) {
        waiting_ = std::move(request);
        StopRunning();
        return;
    }
    Start(std::move(request));
}

void PreviewPane::Start(Request request) {
    info_->setText(UiText(app_, "General", "Preview rendering"));
    showRunning_ = true;
    const std::string scratch = QDir::tempPath().toStdString();
    keepRunning_ = std::make_shared<std::atomic<bool>>(true);
    watcher_.setFuture(QtConcurrent::run([request = std::move(request), scratch, keepRunning = keepRunning_] {
        return RenderPreviewFile(request.settings, request.extension, request.path, scratch, keepRunning.get());
    }));
}

void PreviewPane::Finished() {
    if (waiting_) {
        // Settings or the selection moved on while this one was rendered.
        Request next = std::move(*waiting_);
        waiting_.reset();
        Start(std::move(next));
        return;
    }
    if (!showRunning_ || watcher_.result().stopped) return;
    shown_ = watcher_.result();
    if (!shown_.failure.empty()) {
        picture_->clear();
        info_->setText(UiText(app_, "General", "Preview failed", FromUtf8(shown_.failure)));
    } else {
        const QLocale locale;
        info_->setText(UiText(app_, "General", "Preview size", QString::number(shown_.width) + QStringLiteral(" × ") +
                                                                   QString::number(shown_.height),
                              QString::number(shown_.bitsPerPixel)) +
                       '\n' +
                       UiText(app_, "General", "Preview bytes", FromUtf8(shown_.extension).toUpper(),
                              locale.toString(static_cast<qulonglong>(shown_.outputBytes))));
        ShowPicture();
    }
    emit Rendered();
}

void PreviewPane::ShowPicture() {
    if (shown_.picture.isNull()) {
        picture_->clear();
        return;
    }
    const QSize room = picture_->size() * picture_->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(shown_.picture);
    // Never enlarged: a small picture shows at its own size.
    if (pixmap.width() > room.width() || pixmap.height() > room.height())
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(picture_->devicePixelRatioF());
    picture_->setPixmap(pixmap);
}

void PreviewPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ShowPicture();
}

}  // namespace tolvane
