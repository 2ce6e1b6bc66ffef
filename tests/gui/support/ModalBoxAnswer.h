// Answers the modal message boxes a test provokes: each box that becomes the
// active modal widget is recorded and answered with the next button of the
// list given; boxes past the list are recorded and left open.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

namespace GuiTest {

class ModalBoxAnswer : public QObject
{
    Q_OBJECT
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        Qt::TextFormat textFormat;
    };

    // Starts watching at once; answers the boxes in order with these buttons.
    explicit ModalBoxAnswer(QList<QMessageBox::StandardButton> buttons = {QMessageBox::Ok},
                            QObject *parent = nullptr);

    // Writes a screenshot of the next box, as NAME.png, before answering it.
    void screenshotNextAs(const QString &name) { m_screenshotName = name; }

    const QList<Box> &boxes() const { return m_boxes; }
    // The first box's title and text, empty when none came.
    QString title() const { return m_boxes.isEmpty() ? QString() : m_boxes.first().title; }
    QString text() const { return m_boxes.isEmpty() ? QString() : m_boxes.first().text; }

private:
    void poll();

    QList<QMessageBox::StandardButton> m_buttons;
    QList<Box> m_boxes;
    QMessageBox *m_last = nullptr;
    QString m_screenshotName;
    QTimer m_timer;
};

} // namespace GuiTest
