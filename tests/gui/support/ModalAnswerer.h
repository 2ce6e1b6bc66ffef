// Answers the modal boxes that a gesture under test opens, so that the test
// does not block in their exec(): while it lives it looks for an active
// modal widget every 10 ms; a QMessageBox gets a click on the chosen button
// (or is rejected when it has none), any other dialog is rejected. The text
// of each box answered is recorded.
//
// Contract: make it before the gesture and keep it alive until the gesture
// returns; the boxes are answered from the nested event loop of their exec().
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>

class QTimer;

class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok, QObject *parent = nullptr);

    // The texts of the boxes answered, in order (a dialog's window title).
    QStringList texts() const { return m_texts; }
    int count() const { return m_texts.size(); }

private:
    void answer();

    QMessageBox::StandardButton m_answer;
    QTimer *m_timer;
    QStringList m_texts;
};
