#!/usr/bin/env bash
# The Windows panel under Wine, as PANEL for the end-to-end helpers: the
# process keeps this one's number, so its windows and status are the panel's.
exec wine "$WINE_PANEL_EXE" "$@"
