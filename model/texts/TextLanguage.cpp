#include "model/texts/TextLanguage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <atomic>

namespace Marevane::TextLanguage {

namespace {

std::atomic<unsigned> g_generation{0};

// Installing or removing a translator tells the application object at once.
class CLanguageWatch : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
            ++g_generation;
        return false;
    }
};

} // namespace

unsigned Generation()
{
    static std::mutex mutex;
    static QPointer<CLanguageWatch> watch;
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && QThread::currentThread() == application->thread()) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (watch == nullptr) {
            watch = new CLanguageWatch(application);
            application->installEventFilter(watch);
            // What was built before the watch began may be in another language.
            ++g_generation;
        }
    }
    return g_generation.load();
}

} // namespace Marevane::TextLanguage
