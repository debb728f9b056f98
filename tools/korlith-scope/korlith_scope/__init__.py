"""korlith-scope: captures, measures and plots the Korlith converter's report lines."""
