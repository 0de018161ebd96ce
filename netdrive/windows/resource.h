// Resource identifiers of Sharemount.dll.
#pragma once

// The login dialog frmConnection.
#define IDD_FRM_CONNECTION 100
#define IDC_USER_LABEL 101
#define IDC_USER_NAME 102
#define IDC_PASSWORD_LABEL 103
#define IDC_PASSWORD 104
// "연 결" is the default button (IDOK) and "취 소" the cancel button (IDCANCEL), so that
// Enter connects and Escape or the close box cancels.
#define IDC_CONNECT IDOK
#define IDC_CANCEL IDCANCEL
