#pragma once
// TfrmMain, the main window: tool bar strip, input panel, grid and status
// bar over the panel model. The window never computes: it writes what the
// user does into the model, runs the recalculation, and shows the model's
// fields, grid, term label and print state as they change. Failures of a
// recalculation leave the event handlers and end in AppOnException, through
// the application's notify().

#include "spread/PanelModel.h"
#include "spread/RegionalSettings.h"
#include "ui/Failures.h"

#include <QMainWindow>
#include <QString>

#include <exception>

class QAction;
class QLabel;
class QToolButton;
class QWindow;

namespace corvale {

namespace report {
class ReportPrinter;
}
class TfrmPreview;
class TQRPaymentChart;

class FrequencyBox;
class GridView;
class MoneyEdit;
class NumberEdit;
class NumericEdit;
class RadioGroup;

class TfrmMain final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmMain)
public:
    static constexpr int ClientWidth = 612;
    static constexpr int ClientHeight = 434;
    static constexpr int ToolBarHeight = 32;
    static constexpr int PanelHeight = 151;
    static constexpr int GridHeight = 232;
    static constexpr int StatusBarHeight = ClientHeight - ToolBarHeight - PanelHeight - GridHeight;

    static const QString ArithmeticFailureText;
    static const QString UnidentifiedFailureText;
    static const QString WelcomeText;

    // The start values of a panel that has no saved inputs.
    static const LoanInputs DesignInputs;
    static const QString DesignFrequencyText;

    explicit TfrmMain(const RegionalSettings &regional = RegionalSettings::system(),
                      QWidget *parent = nullptr);
    // Built around remembered inputs: the first recalculation runs with them.
    TfrmMain(const LoanInputs &start, const QString &frequencyText,
             const RegionalSettings &regional = RegionalSettings::system(), QWidget *parent = nullptr);
    ~TfrmMain() override;

    PanelModel &panel() { return m_panel; }
    const PanelModel &panel() const { return m_panel; }


    void RecalculateSpread(QObject *sender);
    void rgCalculateClick();
    void btnResetClick();
    void AppOnException(const std::exception &failure);
    void AllowPrinting();
    void DisallowPrinting();
    void UpdateLblTerm();
    void AppOnHint(const QString &hint);
    void grdLSClick();
    void grdLSMouseMove(const QPoint &position);
    void FormActivate();

    // Printing: the report form and the preview window are made after this
    // window at start-up; until then the print command does nothing.
    void setPrintForms(TQRPaymentChart *chart, TfrmPreview *preview);
    void mnuFilePrintClick();
    void MyPreview(report::ReportPrinter &printer);

    struct Controls {
        QWidget *toolBar = nullptr;
        QToolButton *btnPrint = nullptr;
        QToolButton *btnReset = nullptr;
        QToolButton *btnExit = nullptr;

        QWidget *panel = nullptr;
        MoneyEdit *edtLoan = nullptr;
        MoneyEdit *edtPayment = nullptr;
        MoneyEdit *edtTotalPaid = nullptr;
        MoneyEdit *edtInterestPaid = nullptr;
        NumericEdit *edtTerm = nullptr;
        NumericEdit *edtInterest = nullptr;
        FrequencyBox *cbFrequency = nullptr;
        RadioGroup *rgCalculate = nullptr;
        RadioGroup *rgLoan = nullptr;
        RadioGroup *rgInterest = nullptr;
        RadioGroup *rgPayments = nullptr;
        QLabel *lblLeft = nullptr;
        QLabel *lblRight = nullptr;
        QLabel *lblPeriods = nullptr;
        QLabel *Label6 = nullptr;
        QLabel *lblTerm = nullptr;

        GridView *grdLS = nullptr;
        QLabel *StatusBar1 = nullptr;
    };
    const Controls &controls() const { return m_controls; }

    struct Actions {
        QAction *print = nullptr;
        QAction *reset = nullptr;
        QAction *exit = nullptr;
    };
    const Actions &actions() const { return m_actions; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate(const LoanInputs &start, const QString &frequencyText);
    // Puts remembered inputs into the panel: LoanInputs cleared and refilled,
    // the frequency text as given, its code from the list texts (anything
    // else, "Constant" included, leaves code 0), the fields, the increment
    // texts, printing allowed and the highlight on the centre. No recalculation.
    void LoadInputs(const LoanInputs &inputs, const QString &frequencyText);
    void createWidgets();
    void createToolBar(QWidget *client);
    void createPanel(QWidget *client);
    void createGrid(QWidget *client);
    void createActions();
    void createStatusBar();
    void createConnections();
    void createTabOrder();

    void fieldLeft(QObject *sender);
    void frequencyTextEdited(const QString &text);
    void incrementClicked(RadioGroup *group, int index);
    void moveFocusTo(QWidget *control);
    void setPrintControlsEnabled(bool enabled);
    void reportFailure(const std::exception &failure);
    void focusWindowChanged(QWindow *window);

    PanelModel m_panel;
    FailureHandlerToken m_failureHandler;
    Controls m_controls;
    Actions m_actions;
    // Focus moves made by the window itself are followed by a recalculation
    // of their own; the field left on the way does not recalculate too.
    bool m_windowMovesFocus = false;
    bool m_handlingFailure = false;
    bool m_centred = false;
    // FormActivate runs on the first activation and on coming back from
    // another window of the program, but not from a message box or from
    // another application.
    bool m_activatedOnce = false;
    bool m_returnsFromWindow = false;

    TQRPaymentChart *m_chart = nullptr;
    TfrmPreview *m_preview = nullptr;
};

} // namespace corvale
