// What the start-up benchmark reads of a program it starts (the game and
// the bare Qt reference): when a view was first painted and when it was first
// painted where it can be seen, each as the monotonic clock in nanoseconds
// and the resident memory in kB, "<ns> <kB> <ns> <kB>" on one line of a
// file. Header only and Qt only, so the reference links nothing of the game.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>

namespace Marevane {

// The process's resident memory in kB; -1 where /proc does not tell it.
inline long ResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Watches every paint in the application, so the view may be made after the
// probe; once it has written the file (or said why it could not) it stops
// watching and calls `done`.
class CFirstPaintProbe : public QObject {
  public:
    // The viewport watched (null while there is none), and whether a paint
    // of it can be seen now.
    using Viewport = std::function<const QWidget*()>;
    using IsSeen = std::function<bool()>;

    CFirstPaintProbe(Viewport viewport, IsSeen isSeen, QString path, std::function<void()> done,
                     QObject* parent)
        : QObject(parent), m_viewport(std::move(viewport)), m_isSeen(std::move(isSeen)),
          m_path(std::move(path)), m_done(std::move(done))
    {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_isShown) return false;
        const QWidget* viewport = m_viewport();
        if (viewport == nullptr || watched != viewport) return false;
        const bool isFirst = !m_isPainted;
        m_isPainted = true;
        m_isShown = m_isSeen();
        // Recorded once the paint in progress is done.
        if (isFirst || m_isShown) {
            QTimer::singleShot(0, this, [this, isFirst, isShown = m_isShown] { Record(isFirst, isShown); });
        }
        return false;
    }

  private:
    void Record(bool isFirst, bool isShown)
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const QByteArray stamp = QByteArray::number(static_cast<qint64>(
                                     std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())) +
                                 ' ' + QByteArray::number(static_cast<qint64>(ResidentKilobytes()));
        if (isFirst) m_painted = stamp;
        if (!isShown) return;
        const QByteArray record = m_painted + ' ' + stamp + '\n';
        QFile file(m_path);
        // The write is checked through the flush: a full disk fails there,
        // and the benchmark would only find no record, not why.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(record) != record.size() ||
            !file.flush()) {
            qWarning("The first paint could not be recorded in %s: %s", qUtf8Printable(m_path),
                     qUtf8Printable(file.errorString()));
        }
        qApp->removeEventFilter(this);
        if (m_done) m_done();
    }

    Viewport m_viewport;
    IsSeen m_isSeen;
    QString m_path;
    std::function<void()> m_done;
    QByteArray m_painted;
    bool m_isPainted = false;
    bool m_isShown = false;
};

} // namespace Marevane
