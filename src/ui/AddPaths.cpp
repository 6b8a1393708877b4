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

namespace {

// Senders read at once; more wait in the socket's queue until one is done.
constexpr size_t kMostSenders = 8;
// A sender gets this long to send its paths; one that stalls is dropped.
constexpr int kSenderMilliseconds = 2000;

}  // namespace

struct PathArrivals::Listener {
    MainWindow& window;
    // What the notifiers and the queued steps report to: they end with it.
    QObject context;
    PathMailbox mailbox;
    std::unique_ptr<QSocketNotifier> notifier;
    struct Sender {
        PathDelivery delivery;
        QSocketNotifier notifier;
        QTimer deadline;
        explicit Sender(int connection)
            : delivery(connection), notifier(delivery.fd(), QSocketNotifier::Read) {}
    };
    std::vector<std::unique_ptr<Sender>> senders;

    explicit Listener(MainWindow& owner) : window(owner) {}

    void TakeSenders() {
        while (senders.size() < kMostSenders) {
            const int connection = mailbox.Accept();
            if (connection < 0) break;
            auto sender = std::make_unique<Sender>(connection);
            Sender* one = sender.get();
            QObject::connect(&one->notifier, &QSocketNotifier::activated, &context, [this, one] { Read(one); });
            one->deadline.setSingleShot(true);
            QObject::connect(&one->deadline, &QTimer::timeout, &context, [this, one] { Drop(one); });
            one->deadline.start(kSenderMilliseconds);
            senders.push_back(std::move(sender));
        }
        // A full table stops listening until a sender is done.
        notifier->setEnabled(senders.size() < kMostSenders);
    }

    void Read(Sender* one) {
        const PathDelivery::State state = one->delivery.Read();
        if (state == PathDelivery::State::Reading) return;
        if (state == PathDelivery::State::Complete) {
            one->delivery.Acknowledge();
            // No paths: a plain start asks the window to come forward.
            std::vector<std::string> paths = one->delivery.Paths();
            QTimer::singleShot(0, &context, [this, paths = std::move(paths)] { AddPathsWhenFree(window, paths); });
        }
        Drop(one);
    }

    // Ends a sender's connection; not while its own notifier reports.
    void Drop(Sender* one) {
        one->notifier.setEnabled(false);
        one->deadline.stop();
        QTimer::singleShot(0, &context, [this, one] {
            std::erase_if(senders, [one](const std::unique_ptr<Sender>& sender) { return sender.get() == one; });
            TakeSenders();
        });
    }
};

PathArrivals::PathArrivals(MainWindow& window) : listener_(std::make_unique<Listener>(window)) {
    if (!listener_->mailbox.Open(ProductTitle())) return;
    listener_->notifier = std::make_unique<QSocketNotifier>(listener_->mailbox.fd(), QSocketNotifier::Read);
    QObject::connect(listener_->notifier.get(), &QSocketNotifier::activated, &listener_->context,
                     [this] { listener_->TakeSenders(); });
}

PathArrivals::~PathArrivals() = default;

bool PathArrivals::listening() const { return listener_->notifier != nullptr; }

}  // namespace tolvane
