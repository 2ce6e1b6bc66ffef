/*
 * Carries out the file-level steps of opening a recording, reading and writing the preferences
 * through the ConfigModel singleton. Boolean preferences are stored as text and read back through
 * QVariant, so the continue-session answers are written into row 0 as "true" or "false". The steps
 * chain only where the code calls them: continueSession calls askContinueSession and
 * removeSessionFolder, and addRelatedFiles calls askRelatedFiles, then createSessionFolder, which
 * calls writeSessionFile.
 */
#include "app/RecordingFiles.h"

#include "app/SessionFolder.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTextStream>

namespace {

void critical(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.exec();
}

bool preference(int column)
{
    // QVariant turns text into false only when it is empty, "0" or "false" (any case); any other
    // text is true.
    return QVariant(ConfigModel::instance()->value(column)).toBool();
}

bool anyContains(const QStringList &files, const QString &part)
{
    // Matches anywhere in the path and ignores case, not only at the suffix.
    for (const QString &file : files)
        if (file.contains(part, Qt::CaseInsensitive))
            return true;
    return false;
}

const QString kSessionSuffix = QStringLiteral("cfs");

} // namespace

void RecordingFiles::addRecent()
{
    if (lastFile.isEmpty())
        return;
    // Removing before prepending keeps the list free of duplicates: [a, b, c] with lastFile b
    // becomes [b, a, c].
    recentFiles.removeAll(lastFile);
    recentFiles.prepend(lastFile);
    while (recentFiles.size() > maxRecentFiles)
        recentFiles.removeLast();
}

bool RecordingFiles::removeRecent(const QString &path)
{
    return recentFiles.removeOne(path);
}

void RecordingFiles::saveToPreferences(ConfigModel *config) const
{
    config->setValue(ConfigModel::LastPath, lastPath);
    config->setValue(ConfigModel::RecentFiles, recentFiles);
}

void RecordingFiles::loadFromPreferences(const ConfigModel *config)
{
    lastPath = config->value(ConfigModel::LastPath);
    recentFiles = config->listValue(ConfigModel::RecentFiles);
}

QString RecordingFiles::chooseFile(QWidget *parent)
{
    lastFile = QFileDialog::getOpenFileName(
        parent, QObject::tr("Please select a file to open"), lastPath,
        QObject::tr("Quarnvale files (*.nev *.ns* *.cfs);;Spike files (*.nev);;Continuous data files (*.ns*);;"
                    "Concatenated File Sessions (*.cfs)")
            + QStringLiteral(";;Plexon files (*.pl2)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    // A cancelled dialog still empties lastFile, but lastPath, the recent files and concatenated
    // stay as they were.
    if (!lastFile.isEmpty()) {
        lastPath = QFileInfo(lastFile).absolutePath();
        addRecent();
        // The new folder and recent list reach the preferences at once, not only when the
        // application closes.
        saveToPreferences(ConfigModel::instance());
        concatenated = false;
    }
    return lastFile;
}

QStringList RecordingFiles::readFileList(const QString &path)
{
    // The suffix is compared case-sensitively, so "CFS" is read as a single recording.
    if (QFileInfo(path).suffix() != kSessionSuffix) {
        concatenated = false;
        return {path};
    }
    // Set before the read, so it stays true even when the session file cannot be opened.
    concatenated = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        critical(QObject::tr("Error opening file"),
                 QObject::tr("The concatenation session %1 cannot be read: %2").arg(path, file.errorString()));
        return {};
    }
    QStringList files;
    QTextStream in(&file); // the system's local 8-bit encoding
    // Every line becomes an entry, blank ones too; a file counts as empty only when it has no line
    // at all.
    while (!in.atEnd())
        files << in.readLine();
    if (files.isEmpty())
        critical(QObject::tr("Empty file"),
                 QObject::tr("The selected file does not contain a valid concatenation session. \n"
                             "Please select another file to open."));
    return files;
}

bool RecordingFiles::checkExists(const QString &path)
{
    return QFileInfo::exists(path);
}

bool RecordingFiles::hasEnoughSpace(const QString &path, const QStringList &files)
{
    quint64 total = 0;
    for (const QString &file : files)
        total += quint64(qMax<qint64>(0, QFileInfo(file).size()));
    // A 20 percent margin: 1000 bytes of recordings need 1200 bytes free.
    const quint64 required = quint64(double(total) * 1.2);
    // A drive whose free space is unknown reports -1, which passes.
    const quint64 available = quint64(QStorageInfo(path).bytesAvailable());
    if (available >= required)
        return true;
    critical(QObject::tr("Not enough available hard disk space"),
             QObject::tr("There is not enough free space on your drive to process the selected file(s). \n"
                         "KIVO needs as many bytes as the file size that is going to process to be free."));
    return false;
}

bool RecordingFiles::askContinueSession(QWidget *parent)
{
    ConfigModel *config = ConfigModel::instance();
    // With the question switched off, the stored answer is returned unchanged.
    if (preference(ConfigModel::AskContinuePrevEditingSession)) {
        QMessageBox box(QMessageBox::Question, QObject::tr("Editing Session Started"),
                        QObject::tr("Do you want to continue the previous analysis session for this file?"),
                        QMessageBox::Yes | QMessageBox::No, parent);
        auto *dontAsk = new QCheckBox(QObject::tr("Don't ask me again"), &box);
        box.setCheckBox(dontAsk);
        const bool yes = box.exec() == QMessageBox::Yes;
        // Each asked answer replaces the stored one: Yes stores "true", and any other result, the
        // box closed included, stores "false".
        config->setData(config->index(0, ConfigModel::ContinuePrevEditingSession),
                        yes ? QStringLiteral("true") : QStringLiteral("false"), Qt::EditRole);
        // A ticked "Don't ask me again" stores "false" here, so later calls skip the box and reuse
        // the answer just stored.
        config->setData(config->index(0, ConfigModel::AskContinuePrevEditingSession),
                        dontAsk->isChecked() ? QStringLiteral("false") : QStringLiteral("true"), Qt::EditRole);
    }
    // Reads back the value just written, so the result always follows the model's stored text.
    return preference(ConfigModel::ContinuePrevEditingSession);
}

bool RecordingFiles::continueSession(QWidget *parent, const QString &folder)
{
    // Without a session folder there is nothing to continue and nothing to remove.
    if (!SessionFolder::exists(folder))
        return false;
    if (!askContinueSession(parent)) {
        // Declining removes the program's files even when the preferences keep channel files.
        removeSessionFolder(folder, true);
        return false;
    }
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const QString session = QDir(folder).filePath(QLatin1String(SessionFolder::kSessionFile));
    // loadSession is tried only on a file that exists; a failed load leaves its reason in
    // xmlError().
    if (QFileInfo::exists(session) && model->loadSession(session))
        return true;

    // The channel files cannot be trusted without their session: they go, and
    // the recording is imported afresh. An unreadable session stays, set aside,
    // for the user to look at.
    QString text;
    // Stays empty unless setting the session aside fails; then it holds the session file's name,
    // passed to removeProgramFiles to match the message that the file is left in place.
    QString keep;
    if (!QFileInfo::exists(session)) {
        text = QObject::tr("The previous analysis session cannot be continued: %1 is missing. "
                           "The file is opened as a new session.")
                   .arg(session);
    } else {
        const QString reason = model->xmlError();
        const QString kept = SessionFolder::setAsideSession(folder);
        text = QObject::tr("The previous analysis session cannot be read: %1. ").arg(reason);
        if (kept.isEmpty())
            keep = QLatin1String(SessionFolder::kSessionFile);
        text += kept.isEmpty() ? QObject::tr("It is left in %1. ").arg(session)
                               : QObject::tr("It is kept as %1. ").arg(kept);
        text += QObject::tr("The file is opened as a new session.");
    }
    QMessageBox box(QMessageBox::Warning, QObject::tr("Editing Session Not Continued"), text, QMessageBox::Ok);
    box.exec();
    // Runs after the box closes, both when the session is missing and when it cannot be read.
    SessionFolder::removeProgramFiles(folder, keep);
    return false;
}

void RecordingFiles::removeSessionFolder(const QString &folder, bool force)
{
    // An empty folder is never touched, whatever force says.
    if (!folder.isEmpty() && (force || preference(ConfigModel::DeletionOfChannelFiles)))
        SessionFolder::removeProgramFiles(folder);
}

QStringList RecordingFiles::addRelatedFiles(QStringList files, const QString &path)
{
    // Related NEV files are offered only when no NEV file is in the list yet.
    if (!anyContains(files, QStringLiteral(".nev")))
        files += askRelatedFiles(files);
    // A failed folder or session file empties the list, even when the user accepted related files.
    if (!createSessionFolder(files, path))
        files.clear();
    return files;
}

QStringList RecordingFiles::askRelatedFiles(const QStringList &files)
{
    const QStringList related = findRelatedNevFiles(files);
    // Offers nothing unless every listed file has a NEV beside it: two continuous files with one
    // NEV between them give no question.
    if (related.isEmpty() || related.size() != files.size())
        return {};
    QString text = QObject::tr("Do you want to also open the following file(s) that appear to be part of the "
                               "same analysis session?");
    for (const QString &file : related)
        text += QLatin1Char('\n') + file;
    QMessageBox box(QMessageBox::Question, QObject::tr("Open NEV File(s)"), text, QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? related : QStringList();
}

QStringList RecordingFiles::findRelatedNevFiles(const QStringList &files)
{
    // Substring matching means ".pl" also catches ".pl2"; any one of these kinds present stops the
    // search.
    for (const char *kind : {".nev", ".ns1", ".ns2", ".pl"})
        if (anyContains(files, QLatin1String(kind)))
            return {};
    QStringList related;
    for (const QString &file : files) {
        // "/d/rec.ns5" gives "/d/rec.nev"; a name without a dot keeps its whole text, so "rec"
        // gives "rec.nev".
        const QString candidate = file.left(file.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".nev");
        if (QFileInfo::exists(candidate))
            related << candidate;
    }
    return related;
}

bool RecordingFiles::createSessionFolder(const QStringList &files, const QString &path)
{
    if (!SessionFolder::make(SessionFolder::of(path))) {
        critical(QObject::tr("Session Creation Error"), QObject::tr("Error creating the session folder."));
        return false;
    }
    if (writeSessionFile(files, path))
        return true;
    critical(QObject::tr("Session Creation Error"),
             QObject::tr("The concatenation session %1 cannot be written.").arg(path));
    return false;
}

bool RecordingFiles::writeSessionFile(const QStringList &files, const QString &path)
{
    if (path.isEmpty())
        return false;
    // A path that is not a session file needs nothing written and counts as success.
    if (QFileInfo(path).suffix() != kSessionSuffix)
        return true;
    // QSaveFile writes to a temporary file; the target changes only when commit succeeds, so a
    // failed write keeps the old session.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    {
        // The inner scope destroys the stream, flushing its buffer into the file before commit.
        QTextStream out(&file);
        for (const QString &entry : files)
            out << entry << '\n';
    }
    return file.commit();
}
