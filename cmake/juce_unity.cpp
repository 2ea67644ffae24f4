// Anchors the JUCE static library; the module sources come in through the module targets.
