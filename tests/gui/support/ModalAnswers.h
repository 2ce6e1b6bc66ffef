// Answers the modal boxes and dialogs that a widget test sets off, in the order
// they appear: each queued answer takes the next modal widget
// (QApplication::activeModalWidget, polled by a timer, which also runs inside
// the widget's own event loop) and records what it showed.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTimer>

#include <functional>

class QFileDialog;

namespace GuiTest {

class ModalAnswers : public QObject
{
    Q_OBJECT
public:
    struct Seen
    {
        QString className;
        QString title;
        QString text; // a message box's text
    };

    ModalAnswers();

    // Clicks the box's button.
    void button(QMessageBox::StandardButton which);
    // Ticks the box's check box, then clicks the button.
    void buttonWithCheckBox(QMessageBox::StandardButton which);
    // Chooses the path (and, when given, the name filter) in a file dialog.
    void file(const QString &path, const QString &nameFilter = QString());
    void cancelDialog();
    void custom(std::function<void(QWidget *)> answer);

    // Answers not given yet.
    int pending() const { return m_answers.size(); }
    // The message boxes seen (file and other dialogs are answered only).
    const QList<Seen> &seen() const { return m_seen; }
    // The message boxes' titles, in order.
    QStringList titles() const;
    // Forgets what was seen.
    void clearSeen() { m_seen.clear(); }

private:
    void poll();

    QTimer m_timer;
    QQueue<std::function<void(QWidget *)>> m_answers;
    QList<Seen> m_seen;
    QPointer<QWidget> m_last;
};

} // namespace GuiTest
