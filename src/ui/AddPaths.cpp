#include "ui/AddPaths.h"

#include <filesystem>

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include "formats/FormatCatalogue.h"
#include "inputs/InputGathering.h"
#include "platform/FileSystem.h"
#include "platform/PathMailbox.h"
#include "settings/ProgramIdentity.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"

namespace tolvane {

namespace {

// How often a delivery looks again whether the modal window has closed.
constexpr int kRetryMilliseconds = 250;
// Paths named one a line in the warning; more would push its button off the
// screen (a file manager may hand over hundreds).
constexpr qsizetype kMostNamed = 10;

std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string ExtensionOf(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

// The catalogue key of why a file is not in the list; none when it is (also
// when it was there already).
const char* RefusalKey(MainWindow& window, const std::string& path, const PathStatus& status) {
    if (status.kind == PathKind::Missing) return "Path not found";
    if (window.desktop().app.inputs.Contains(path) || window.OfferFile(path)) return nullptr;
    if (!IsAcceptedInputExtension(ExtensionOf(path))) return "Path not an input format";
    if (status.size == 0) return "Path empty";
    return "Path not readable";
}

}  // namespace

void AddPathsToList(MainWindow& window, const std::vector<std::string>& paths) {
    AppContext& app = window.desktop().app;
    {
        std::lock_guard guard(app.progress.lock);
        app.progress.resultCount = 0;
    }
    QStringList refused;
    for (const std::string& given : paths) {
        const std::string path = Absolute(given);
        const PathStatus status = StatPath(path);
        if (status.kind == PathKind::Folder) {
            app.run.inputRoot = WithTrailingSlash(path);
            window.RunFolderImport();
            continue;
        }
        if (const char* key = RefusalKey(window, path, status))
            refused << UiText(app, "Msg", key, QString::fromStdString(given));
    }
    window.PostLayout();
    if (refused.size() > kMostNamed) {
        const qsizetype more = refused.size() - kMostNamed;
        refused.resize(kMostNamed);
        refused << UiText(app, "Msg", "Paths not added more", QString::number(more));
    }
    if (!refused.isEmpty())
        ShowWarning(window.desktop(), UiText(app, "Msg", "Paths not added") + "\n\n" + refused.join('\n'), &window);
}

void AddPathsWhenFree(MainWindow& window, const std::vector<std::string>& paths) {
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kRetryMilliseconds, &window, [&window, paths] { AddPathsWhenFree(window, paths); });
        return;
    }
    AddPathsToList(window, paths);
    window.raise();
    window.activateWindow();
}

struct PathArrivals::Listener {
    PathMailbox mailbox;
    std::unique_ptr<QSocketNotifier> notifier;
};

PathArrivals::PathArrivals(MainWindow& window) : listener_(std::make_unique<Listener>()) {
    if (!listener_->mailbox.Open(ProductTitle())) return;
    listener_->notifier = std::make_unique<QSocketNotifier>(listener_->mailbox.fd(), QSocketNotifier::Read);
    QObject::connect(listener_->notifier.get(), &QSocketNotifier::activated, &window, [this, &window] {
        if (const std::vector<std::string> paths = listener_->mailbox.Receive(); !paths.empty())
            AddPathsWhenFree(window, paths);
    });
}

PathArrivals::~PathArrivals() = default;

bool PathArrivals::listening() const { return listener_->notifier != nullptr; }

}  // namespace tolvane
