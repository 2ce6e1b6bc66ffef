// Answers the modal message boxes that a widget test sets off, in the order
// they appear, and records what each box said. A timer polls
// QApplication::activeModalWidget every 10 ms, so the answers are given from
// inside the box's own exec().
//
// Contracts: make it before the gesture and keep it alive until the gesture
// returns. Each queued answer takes the next message box. Every box is
// recorded; one that comes with no answer queued is warned about and
// rejected, so that the test goes on and fails on its own checks instead of
// hanging. The running test fails when a box lacks the queued button (the
// box is rejected) and when an answer is still queued as the object goes (its
// box never came). File dialogs are left to FileDialogAnswer; any other modal
// dialog is rejected with a warning.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace GuiTest {

class ModalAnswers : public QObject
{
    Q_OBJECT
public:
    // What a message box showed.
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat textFormat = Qt::AutoText;
        QMessageBox::StandardButtons buttons = QMessageBox::NoButton;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    // Starts watching at once, with these buttons queued (none by default).
    explicit ModalAnswers(QList<QMessageBox::StandardButton> buttons = {}, QObject *parent = nullptr);
    ~ModalAnswers() override;

    // Queues a click on the box's button.
    void button(QMessageBox::StandardButton which);
    // Queues a tick in the box's check box, then a click on the button.
    void buttonWithCheckBox(QMessageBox::StandardButton which);

    // Writes a screenshot of the next box, as NAME.png, before answering it.
    void screenshotNextAs(const QString &name) { m_screenshotName = name; }

    // Answers not given yet.
    int pending() const { return m_answers.size(); }
    // The message boxes seen, answered or not, in order.
    const QList<Box> &seen() const { return m_seen; }
    // Their titles, in order.
    QStringList titles() const;
    // The first box's title and text, empty when none came.
    QString title() const { return m_seen.isEmpty() ? QString() : m_seen.first().title; }
    QString text() const { return m_seen.isEmpty() ? QString() : m_seen.first().text; }
    // Forgets what was seen (the queued answers stay).
    void clearSeen() { m_seen.clear(); }

private:
    struct Answer
    {
        QMessageBox::StandardButton button;
        bool tickCheckBox;
    };

    void poll();

    QTimer m_timer;
    QQueue<Answer> m_answers;
    QList<Box> m_seen;
    QString m_screenshotName;
};

} // namespace GuiTest
