/*
 * Answers message boxes from a queue, first in first out. poll, run every 10 ms, records each
 * visible box as a Box, optionally saves a screenshot of it, then takes one queued Answer and
 * clicks that button. A box with no answer queued or no matching button is rejected. The
 * destructor fails the test when answers remain, and failTest reports the failure through the
 * running test or a warning.
 */
#include "tests/gui/support/ModalAnswers.h"

#include "tests/gui/support/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMetaEnum>
#include <QPushButton>
#include <QTest>

namespace GuiTest {

namespace {

// The name comes from the StandardButtons meta-enum, so QMessageBox::Yes gives "Yes"; a value
// without a key gives its number.
QByteArray buttonName(QMessageBox::StandardButton button)
{
    const QMetaObject &meta = QMessageBox::staticMetaObject;
    const QMetaEnum names = meta.enumerator(meta.indexOfEnumerator("StandardButtons"));
    const char *name = names.valueToKey(button);
    return name ? QByteArray(name) : QByteArray::number(int(button));
}

// Fails the running test; a test that failed already (it said why first) and
// code outside a test function get a warning only.
void failTest(const QByteArray &message)
{
    // qFail needs a running test function; a test that has already failed keeps its first message.
    if (QTest::currentTestFunction() && !QTest::currentTestFailed())
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    else
        qWarning("%s", message.constData());
}

} // namespace

ModalAnswers::ModalAnswers(QList<QMessageBox::StandardButton> buttons, QObject *parent)
    : QObject(parent)
{
    // The buttons given are queued in order, the first answering the first box.
    for (QMessageBox::StandardButton which : buttons)
        button(which);
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::poll);
    m_timer.start();
}

ModalAnswers::~ModalAnswers()
{
    // Each answer still queued is named in the failure, in queue order.
    if (m_answers.isEmpty())
        return;
    QByteArrayList left;
    for (const Answer &answer : qAsConst(m_answers))
        left << buttonName(answer.button);
    failTest("No message box came for the answer(s) " + left.join(", "));
}

void ModalAnswers::button(QMessageBox::StandardButton which)
{
    m_answers.enqueue({which, false});
}

void ModalAnswers::buttonWithCheckBox(QMessageBox::StandardButton which)
{
    m_answers.enqueue({which, true});
}

QStringList ModalAnswers::titles() const
{
    QStringList out;
    for (const Box &box : m_seen)
        out << box.title;
    return out;
}

void ModalAnswers::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // An answered box hides at once; a hidden one is on its way out.
    if (!modal || !modal->isVisible() || qobject_cast<QFileDialog *>(modal))
        return;
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box) {
        qWarning("Unexpected modal %s \"%s\": rejected", modal->metaObject()->className(),
                 qPrintable(modal->windowTitle()));
        // A modal that is not a QDialog only gets the warning.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        return;
    }
    m_seen.append({box->windowTitle(), box->text(), box->icon(), box->textFormat(), box->standardButtons(),
                   box->standardButton(box->defaultButton())});
    // The screenshot name is cleared after one use, so only the next box is saved.
    if (!m_screenshotName.isEmpty()) {
        saveScreenshot(box, m_screenshotName);
        m_screenshotName.clear();
    }
    QAbstractButton *button = nullptr;
    if (m_answers.isEmpty()) {
        qWarning("Unexpected message box \"%s\": %s", qPrintable(box->windowTitle()), qPrintable(box->text()));
    } else {
        // One answer is taken per box, even when the box lacks its button.
        const Answer answer = m_answers.dequeue();
        button = box->button(answer.button);
        // The check box is ticked only when the box has one; otherwise the click goes ahead
        // without it.
        if (!button)
            failTest("Message box \"" + box->windowTitle().toUtf8() + "\" has no button " + buttonName(answer.button));
        else if (answer.tickCheckBox && box->checkBox())
            box->checkBox()->setChecked(true);
    }
    // Closed unanswered, so that the test goes on and fails on its checks.
    if (button)
        button->click();
    else
        box->reject();
}

} // namespace GuiTest
