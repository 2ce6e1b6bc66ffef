// A decimal spin box bound to one channel-model column that can show the
// blank state (see SpinBoxBlank, whose commit rules it shares).
//
// Values are committed as C-locale text whatever the application's locale:
// with the box's own decimals while the user steps or types, with six
// significant digits ("g") when editing finishes.
#pragma once

#include <QDoubleSpinBox>

class ColumnBinder;

class DoubleSpinBoxBlank : public QDoubleSpinBox
{
    Q_OBJECT
    Q_PROPERTY(QString currentSelection READ currentSelection WRITE setCurrentSelection NOTIFY selectionChanged USER true)
public:
    explicit DoubleSpinBoxBlank(QWidget *parent = nullptr);

    void bindColumn(int column);
    ColumnBinder *binder() const { return m_binder; }

    QString currentSelection() const { return m_selection; }
    // Reads C-locale text, the form the model gives.
    void setCurrentSelection(const QString &text);

signals:
    void selectionChanged(QString text);

public slots:
    void slotValueChanged(double value);
    void slotEditingFinished();

protected:
    void stepBy(int steps) override;

private:
    QString m_selection;
    ColumnBinder *m_binder = nullptr;
    bool m_edited = false;
};
