// The title bar of a DockWidget: the title in grey on a light grey frame, a
// button that floats or docks the dock, and a close button.
//
// It only signals: dock() on the dock button or a double click anywhere on
// it; the dock decides what floating or docking means.
#pragma once

#include <QPointer>
#include <QWidget>

class QDockWidget;
class QLabel;
class QToolButton;

class DockWidgetTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit DockWidgetTitleBar(QDockWidget *dock);
    ~DockWidgetTitleBar() override;

    void setTitle(const QString &text);
    // The style's normal-button icon while docked, the float icon while floating.
    void setDockedIcon(bool docked);

    QLabel *titleLabel() const { return m_label; }
    QToolButton *dockButton() const { return m_dockButton; }
    QToolButton *closeButton() const { return m_closeButton; }

signals:
    void dock();

public slots:
    void slotDockClicked(bool);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPointer<QDockWidget> m_dock;
    QLabel *m_label;
    QToolButton *m_dockButton;
    QToolButton *m_closeButton;
};
