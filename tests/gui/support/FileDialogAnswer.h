// Answers the next modal file dialog (Qt's own, not the platform's) a test
// provokes: accepts it with the given paths, under the given name filter when
// there is one, or cancels it when there are no paths, and records its
// caption, folder and options.
#pragma once

#include <QFileDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace GuiTest {

class FileDialogAnswer : public QObject
{
    Q_OBJECT
public:
    // Starts watching at once.
    explicit FileDialogAnswer(QStringList paths, QString nameFilter = QString(), QObject *parent = nullptr);

    bool answered() const { return m_answered; }
    QString caption() const { return m_caption; }
    QString directory() const { return m_directory; }
    QStringList nameFilters() const { return m_nameFilters; }
    QFileDialog::Options options() const { return m_options; }

private:
    void poll();

    QStringList m_paths;
    QString m_nameFilter;
    bool m_answered = false;
    QString m_caption;
    QString m_directory;
    QStringList m_nameFilters;
    QFileDialog::Options m_options;
    QTimer m_timer;
};

} // namespace GuiTest
