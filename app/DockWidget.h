// A dock with a title bar of its own (DockWidgetTitleBar) that reports its
// non-spontaneous shows and hides, so that a tool-bar button can follow it.
//
// Shows and hides that the window system causes (minimising the main window)
// are not reported: the dock keeps its place in the page meanwhile.
#pragma once

#include <QDockWidget>

class DockWidgetTitleBar;

class DockWidget : public QDockWidget
{
    Q_OBJECT
public:
    DockWidget(QWidget *parent, const QString &title = QString());
    ~DockWidget() override;

    // Copies the dock's window title into its title bar.
    void refreshTitle();

    DockWidgetTitleBar *titleBar() const { return m_titleBar; }

    // The current size: a dock keeps the size it has when the layout is redone.
    QSize sizeHint() const override;

signals:
    void dockVisibilityChanged(bool visible);

public slots:
    // Floats a docked dock and docks a floating one, then raises it.
    void slotToggleDock();
    void dockStatusChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    DockWidgetTitleBar *m_titleBar;
};
