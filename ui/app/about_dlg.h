// The About box: a picture with the program's version over it. Enter or a click on the picture
// closes it; Escape cancels it. Neither result does anything.
#pragma once

#include <QDialog>

class QLabel;

class CAboutDlg final : public QDialog {
public:
    CAboutDlg(QString fileVersion, QWidget* parent = nullptr);

    QString VersionText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_fileVersion;
    QWidget* m_picture;
    QLabel* m_version;
};
