#include "ModalAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>

namespace GuiTest {

ModalAnswers::ModalAnswers()
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::poll);
    m_timer.start();
}

void ModalAnswers::button(QMessageBox::StandardButton which)
{
    custom([which](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->button(which)->click();
    });
}

void ModalAnswers::buttonWithCheckBox(QMessageBox::StandardButton which)
{
    custom([which](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            if (box->checkBox())
                box->checkBox()->setChecked(true);
            box->button(which)->click();
        }
    });
}

void ModalAnswers::file(const QString &path, const QString &nameFilter)
{
    custom([path, nameFilter](QWidget *w) {
        if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
            if (!nameFilter.isEmpty())
                dialog->selectNameFilter(nameFilter);
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept(); // QFileDialog keeps its override protected
        }
    });
}

void ModalAnswers::cancelDialog()
{
    custom([](QWidget *w) {
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
    });
}

void ModalAnswers::custom(std::function<void(QWidget *)> answer)
{
    m_answers.enqueue(std::move(answer));
}

QStringList ModalAnswers::titles() const
{
    QStringList out;
    for (const Seen &s : m_seen)
        out << s.title;
    return out;
}

void ModalAnswers::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == m_last || !modal->isVisible())
        return;
    Seen seen{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), {}};
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        seen.text = box->text();
        m_seen << seen;
    }
    m_last = modal;
    if (m_answers.isEmpty()) {
        qWarning("Unexpected modal %s \"%s\": %s", qPrintable(seen.className), qPrintable(seen.title),
                 qPrintable(seen.text));
        // Closed unanswered, so that the test goes on and fails on its checks.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        return;
    }
    m_answers.dequeue()(modal);
}

} // namespace GuiTest
