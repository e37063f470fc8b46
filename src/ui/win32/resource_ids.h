#ifndef TWINNOW_UI_WIN32_RESOURCE_IDS_H_
#define TWINNOW_UI_WIN32_RESOURCE_IDS_H_

// Shared by the resource script and the code: plain defines only.
#define IDI_TWINNOW 1
#define IDD_INPUT_BOX 100
#define IDC_INPUT_PROMPT 101
#define IDC_INPUT_ANSWER 102

#endif  // TWINNOW_UI_WIN32_RESOURCE_IDS_H_
