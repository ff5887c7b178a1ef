#pragma once
// Start-up: the import road's options and report dialogs fill its slot, and
// every registered importer takes its format's default preset.
void TranslatorDialogs_Install();
