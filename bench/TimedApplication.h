#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QThread>

#include <map>
#include <string>
#include <vector>

// The application of the window benchmark, which also tells where the GUI
// thread's time goes: while recording, every event the GUI thread takes from
// its loop is timed, less the paints it sets off, and filed under its
// receiver's class and the event type, and every paint event under the
// painted widget's class. GUI thread only.
class TimedApplication : public QApplication
{
public:
    TimedApplication(int &argc, char **argv) : QApplication(argc, argv) { m_clock.start(); }

    void setRecording(bool on) { m_recording = on; }
    // Milliseconds by "class event" since the last take.
    std::map<std::string, double> take()
    {
        std::map<std::string, double> out;
        out.swap(m_spent);
        return out;
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_recording || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const bool outer = m_nested.empty();
        const bool paint = event->type() == QEvent::Paint;
        if (!outer && !paint)
            return QApplication::notify(receiver, event);
        std::string key = nameOf(receiver);
        key += paint && !outer ? " paint" : " event " + std::to_string(int(event->type()));
        const qint64 start = m_clock.nsecsElapsed();
        m_nested.push_back(0);
        const bool done = QApplication::notify(receiver, event);
        const qint64 whole = m_clock.nsecsElapsed() - start;
        // A paint inside an event is filed as a paint, not as part of the event.
        m_spent[key] += (whole - m_nested.back()) / 1e6;
        m_nested.pop_back();
        if (!m_nested.empty())
            m_nested.back() += whole;
        return done;
    }

private:
    // Scenes and scroll-area viewports are named after the view they serve.
    static std::string nameOf(QObject *receiver)
    {
        if (auto *scene = qobject_cast<QGraphicsScene *>(receiver))
            if (!scene->views().isEmpty())
                return std::string("scene of ") + scene->views().first()->metaObject()->className();
        if (auto *area = qobject_cast<QAbstractScrollArea *>(receiver->parent()))
            if (area->viewport() == receiver)
                return std::string(area->metaObject()->className()) + " viewport";
        return receiver->metaObject()->className();
    }

    QElapsedTimer m_clock;
    std::map<std::string, double> m_spent;
    std::vector<qint64> m_nested; // time of the paints inside each open event
    bool m_recording = false;
};
