#include "app/TPropDlg.h"

void TPropDlg::Execute(QWidget*) {}
