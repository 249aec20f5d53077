# uiproc's folders, one per layer or dialog family (see README.md); its sources
# include one another's headers by file name, so every folder is on the path.
set(UIPROC_FOLDERS
  base
  model
  settings
  device
  rules
  framework
  favourites
  dialogs/user
  dialogs/layout
  dialogs/stamp
  dialogs/overlay
  dialogs/paper
  dialogs/colour
  dialogs/printer
  pages)
