#pragma once
// A downloaded release in the program's private folder (mode 0700, ours,
// under XDG_RUNTIME_DIR or the cache folder). The file is created anew
// without following links, received through its descriptor, verified from
// that descriptor and sealed read-only; the user's copy and anything started
// come from it, never from a name someone else could change.

#include <QFile>
#include <QString>

#include <sys/types.h>

namespace corvale {

class ReleaseFile final {
public:
    // The private folder, made when missing; `parent` empty: XDG_RUNTIME_DIR,
    // or the cache folder without one. Throws FileError.
    static QString folder(const QString &parent = QString());

    // Creates folder/name, replacing an earlier download of that name.
    // Throws FileError.
    ReleaseFile(const QString &folder, const QString &name);
    // Removes the file unless keep() was called.
    ~ReleaseFile();
    Q_DISABLE_COPY_MOVE(ReleaseFile)

    // Unbuffered, for streaming the download in.
    QIODevice *device() { return &m_device; }
    int descriptor() const { return m_descriptor; }
    const QString &path() const { return m_path; }
    // The size of the open file, whatever its name now holds.
    qint64 size() const;
    // Sets the open file's mode (read-only after verification, executable to start it).
    void setMode(mode_t mode);
    // Writes the file's bytes, read from the descriptor, to `target` through
    // a temporary file and a rename that replaces a link at the name instead
    // of following it. Throws FileError.
    void copyTo(const QString &target) const;
    void keep() { m_keep = true; }

private:
    QString m_path;
    int m_descriptor = -1;
    QFile m_device;
    bool m_keep = false;
};

} // namespace corvale
