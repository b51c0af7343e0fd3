// The render dialogs: so far the dialog colour table, through which the colour models turn a
// colour index into red, green and blue and back. Its 256 rows (doubles 0..1) start as the
// standard colour-index table scaled by 1/255; the dialogs fill them from the display palette.
#pragma once

// Row `index` (0..255, the caller keeps it in range) of the dialog colour table.
void clr_table_row(int index, double* red, double* green, double* blue);

// The standard colour-index table: 256 rows of red, green, blue bytes.
const unsigned char (&clr_standard_index_table())[256][3];
