// CLoadingBar: one load meter band of the main frame: an orange text progress bar from 0 to 100
// with its caption and the percentage. A load outside the range leaves the meter as it was. The
// meter is 173 x 20, or larger where its font needs room for its longest text.
#pragma once

#include <QString>
#include <QToolBar>

class CTextProgressCtrl;

namespace ui {

inline const QColor kLoadBarColour{255, 128, 0};

}  // namespace ui

class CLoadingBar final : public QToolBar {
    Q_OBJECT

public:
    explicit CLoadingBar(QWidget* parent = nullptr);

    void InitMeter(const QString& caption);
    void SetLoad(int value);

    CTextProgressCtrl* m_meter;

protected:
    void changeEvent(QEvent* event) override;

private:
    void FitMeter();
};
