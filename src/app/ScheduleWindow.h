#pragma once
// The payment schedule window: not modal, one of it, following the panel's
// centre. The panel's centre and the extras typed here go to the schedule
// code; the table model turns its rows into texts; the window only shows them
// and says why when there is no schedule.

#include "math/Schedule.h"
#include "report/ScheduleReport.h"
#include "spread/ScheduleExtras.h"
#include "spread/RegionalSettings.h"

#include <QWidget>

class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;

namespace corvale {

class PanelModel;
class ScheduleChartView;
class ScheduleTableModel;

class TfrmSchedule final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmSchedule)
public:
    explicit TfrmSchedule(const PanelModel &panel, QWidget *parent = nullptr);
    ~TfrmSchedule() override;

    // After each good recalculation of the panel.
    void followPanel();
    // When the panel's grid failed: the reason instead of rows.
    void showFailure(const QString &reason);

    ScheduleTableModel &model() { return *m_model; }
    QTableView *table() const { return m_table; }
    ScheduleChartView *chart() const { return m_chart; }
    QLabel *message() const { return m_message; }
    QDateEdit *firstDate() const { return m_firstDate; }
    QLineEdit *recurringExtra() const { return m_recurringExtra; }
    QSpinBox *recurringFrom() const { return m_recurringFrom; }
    QTableWidget *oneOffExtras() const { return m_oneOff; }
    // caption -> text of the summary above the rows.
    QString summaryText(const QString &caption) const;

    void exportCsv();
    // The first date and the extras as the fields hold them (what reads of
    // them), for keeping between runs; and putting them back.
    ScheduleExtras extras() const;
    void setExtras(const ScheduleExtras &extras);
    // What the printed report shows: the rows on screen, with their inputs.
    ScheduleSnapshot snapshot() const;

signals:
    void printRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createWidgets();
    void createConnections();
    void rebuild();
    // The extras as typed; nothing, with the reason shown, when one cannot be read.
    bool readExtras(ScheduleInputs &inputs);
    // The one-off rows that read; the reason of the first that does not.
    std::vector<OneOffExtra> oneOffRows(QString *problem) const;
    void showSummary(const ScheduleInputs &inputs, const Schedule *schedule);
    void toggleYear(int row);
    void fitColumns();

    const PanelModel &m_panel;
    RegionalSettings m_regional;
    ScheduleTableModel *m_model = nullptr;
    QGridLayout *m_summary = nullptr;
    QLabel *m_message = nullptr;
    QTableView *m_table = nullptr;
    ScheduleChartView *m_chart = nullptr;
    QDateEdit *m_firstDate = nullptr;
    QLineEdit *m_recurringExtra = nullptr;
    QSpinBox *m_recurringFrom = nullptr;
    QTableWidget *m_oneOff = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_print = nullptr;
    ScheduleInputs m_inputs;
    // The panel changed while the window was closed.
    bool m_stale = false;
};

} // namespace corvale
