#pragma once

// The summary page after a successful installation: its check boxes choose
// the finish command, program and document and the log; closing the window
// chooses none.
void ShowSummaryPage();
