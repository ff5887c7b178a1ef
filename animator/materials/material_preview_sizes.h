#pragma once
// The box a material is previewed on: three sides shared by the material
// and texture dialogs and the dialog previews.
double* MaterialPreviewSizes();
