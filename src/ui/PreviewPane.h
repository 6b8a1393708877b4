#pragma once
// The selected file converted with the current settings: the picture as the
// output will hold it (geometry, colours, frame, watermark, depth), its size
// and depth, and the size in bytes of the output file in the chosen format
// and quality. The engine converts it on a worker thread; while one preview
// is rendered, only the newest request waits for its turn.

#include <QFutureWatcher>
#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "context/AppContext.h"

class QLabel;

namespace tolvane {

struct PreviewResult {
    std::string path;  // the file shown; empty: none
    QImage picture;    // at most kPreviewSide pixels a side
    int width = 0;     // of the output
    int height = 0;
    int bitsPerPixel = 0;
    uint64_t outputBytes = 0;
    std::string extension;
    std::string failure;  // why there is no preview
    bool stopped = false;  // abandoned before it was done: nothing to show
};

// The longest side of the picture the pane keeps.
inline constexpr int kPreviewSide = 1024;

// Converts `path` to `extension` as a run with `settings` would, writing the
// output only to a scratch file in `scratchFolder`. For any thread; stops
// early once `keepRunning` (if given) is cleared.
PreviewResult RenderPreviewFile(const ConversionSettings& settings, const std::string& extension,
                                const std::string& path, const std::string& scratchFolder,
                                const std::atomic<bool>* keepRunning = nullptr);

class PreviewPane : public QWidget {
    Q_OBJECT

public:
    explicit PreviewPane(AppContext& app, QWidget* parent = nullptr);
    ~PreviewPane() override;

    // Renders `path` as `extension` with `settings` (copied); an empty path
    // clears the pane.
    void Show(const std::string& path, const std::string& extension, const ConversionSettings& settings);
    // What the pane shows: the last preview finished.
    const PreviewResult& shown() const { return shown_; }
    bool rendering() const { return watcher_.isRunning(); }
    QLabel* pictureLabel() const { return picture_; }
    QLabel* infoLabel() const { return info_; }

signals:
    void Rendered();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Request {
        ConversionSettings settings;
        std::string path;
        std::string extension;
    };
    void Start(Request request);
    void Finished();
    void StopRunning();
    void ShowPicture();

    AppContext& app_;
    QLabel* picture_;
    QLabel* info_;
    QFutureWatcher<PreviewResult> watcher_;
    std::optional<Request> waiting_;
    // Whether the render running is shown when it ends: not once the pane
    // was cleared meanwhile.
    bool showRunning_ = true;
    // Cleared when the render running is no longer wanted (a newer request,
    // the pane cleared or closed), so that it stops at its next step.
    std::shared_ptr<std::atomic<bool>> keepRunning_;
    PreviewResult shown_;
};

}  // namespace tolvane
