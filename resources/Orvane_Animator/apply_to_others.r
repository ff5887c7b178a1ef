# The contextual apply-to-others menu of the element dialogs: the command is
# the scope (1 to 6); entry 6 opens the label menu 702 (its item k gives
# label k - 1), entry 7 the selection sets, filled for each click with
# commands (n << 16) + 8 for the n-th set.

resource 'FMNU' 700 {
    stnd "Apply to All of This Kind" command 1    # 1
    stnd "Apply to Those After in the List" command 2    # 2
    stnd "Apply to Its Children" command 3    # 3
    stnd "Apply to All Below It" command 4    # 4
    stnd "Apply to the Selected" command 5    # 5
    subm "Apply to Label" menu 702    # 6
    subm "Apply to Selection Set" menu 701    # 7
    stnd "Apply to the Shown" command 6    # 8
}

resource 'FMNU' 701 {    # one item per selection set
    stnd "No Selection Sets" disabled    # 1
}
