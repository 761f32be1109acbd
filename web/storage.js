// The data folder of the page. For now it lives in the page's memory and is gone with it; the
// saved form (IndexedDB) and the one-tab lock belong here.
'use strict';
var TumblerunStorage = {
  folder: '/data/tumblerun',
  // Before the game starts (Module.preRun): the folder is there for the game's --data-dir.
  prepare(Module) {
    Module.FS.mkdirTree(this.folder);
  },
};
