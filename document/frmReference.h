#pragma once
// The reference text viewer: a whole reference file (G codes, M codes, NC
// words), read only, modal; the caller sets the caption. "&OK" closes it.
// It opens as wide as the text's longest line in its font.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class frmReference : public QDialog {
    Q_OBJECT
public:
    explicit frmReference(QWidget* parent = nullptr);

    QPlainTextEdit* txtRef = nullptr;
    QPushButton* cmdOk = nullptr;

    // Sizes the window to show the whole width of the text's lines (as the
    // screen allows); done again each time it is shown.
    void FitText();

protected:
    void showEvent(QShowEvent* event) override;
};
