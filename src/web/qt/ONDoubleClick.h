// The web look-up dialog: which street-map page to open for a double-clicked point of the map.
#pragma once
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CONDoubleClick : public QDialog {
    Q_OBJECT
public:
    explicit CONDoubleClick(QWidget* parent = nullptr);
    ~CONDoubleClick() override;

    // 0 = "View OS 1:50,000", 1 = "View OS 1:25,000", 2 = "View Post Code and What3Words";
    // -1 after Cancel, the close box or Esc.
    int LookupChoice = 0;

    // Copies LookupChoice from the radio buttons (true) or to them (false).
    void DoDataExchange(bool saveAndValidate);

    // Shows the dialog modally and returns LookupChoice.
    static int Ask(QWidget* parent);

public slots:
    void accept() override;  // OK
    void reject() override;  // Cancel, the close box and Esc

protected:
    void showEvent(QShowEvent* event) override;

private:
    int DluX(int units) const;
    int DluY(int units) const;
    void Place(QWidget* control, int x, int y, int width, int height);

    int charWidth_ = 6;
    int lineHeight_ = 13;
    bool initialised_ = false;
    QButtonGroup* options_ = nullptr;
};
