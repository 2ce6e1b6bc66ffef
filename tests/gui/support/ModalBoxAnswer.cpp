#include "tests/gui/support/ModalBoxAnswer.h"

#include "tests/gui/support/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>

namespace GuiTest {

ModalBoxAnswer::ModalBoxAnswer(QList<QMessageBox::StandardButton> buttons, QObject *parent)
    : QObject(parent)
    , m_buttons(std::move(buttons))
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalBoxAnswer::poll);
    m_timer.start();
}

void ModalBoxAnswer::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // A box left open stays the active modal widget; it is recorded once.
    if (!box || box == m_last || !box->isVisible())
        return;
    m_last = box;
    m_boxes.append({box->windowTitle(), box->text(), box->icon(), box->textFormat()});
    if (!m_screenshotName.isEmpty()) {
        saveScreenshot(box, m_screenshotName);
        m_screenshotName.clear();
    }
    if (m_buttons.isEmpty())
        return;
    QAbstractButton *button = box->button(m_buttons.takeFirst());
    if (button)
        button->click();
    else
        box->reject();
    // The next box may be made at the same address as this one.
    m_last = nullptr;
}

} // namespace GuiTest
