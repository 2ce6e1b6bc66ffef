/*
 * Answers modal widgets on a 10 ms timer until the object goes. A QMessageBox has its text
 * recorded and gets a click on m_answer, or is rejected when it lacks that button. Any other
 * QDialog has its window title recorded and is rejected. Other modal widgets are ignored.
 */
#include "tests/gui/support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

ModalAnswerer::ModalAnswerer(QMessageBox::StandardButton answer, QObject *parent)
    : QObject(parent), m_answer(answer), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &ModalAnswerer::answer);
    m_timer->start(10);
}

void ModalAnswerer::answer()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        m_texts.append(box->text());
        // button returns null when the box has no such standard button, which leads to the reject.
        if (QAbstractButton *button = box->button(m_answer))
            button->click();
        else
            box->reject();
    } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
        m_texts.append(dialog->windowTitle());
        dialog->reject();
    }
}
