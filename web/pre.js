// Part of vaurel.js: before the program runs, its working folder /vaurel is the folder the browser
// keeps in IndexedDB, read back first, so "vaurel.sauv" and "nosound.txt" are found there as on
// the desktop.
//
// Every tab of the page works on that folder: each keeps its own copy in memory, so every change
// (a save, a deletion, an import) and every export takes the folder under one lock that all the
// page's tabs share (the Web Locks API), reads it back from the browser's storage, changes it
// and stores it again before it lets go. A change thus always starts from what the browser holds,
// as two copies of the desktop game start from what the disk holds.
Module.page.takeFolder = function() {
  return new Promise(function(taken) {
    var locked = function() {
      return new Promise(function(release) {
        Module.page.folderHeld = release;
        FS.syncfs(true, function(error) { taken(!error); });
      });
    };
    if (typeof navigator != 'undefined' && navigator.locks) {
      navigator.locks.request('vaurel-dossier', locked).catch(function() { taken(false); });
    } else {
      locked();  // a browser without the lock: one tab at a time works as before
    }
  });
};
// Lets the folder go, stored first when `store`; resolves to false when it could not be stored.
Module.page.leaveFolder = function(store) {
  var release = Module.page.folderHeld || function() {};
  Module.page.folderHeld = null;
  if (!store) {
    release();
    return Promise.resolve(true);
  }
  return new Promise(function(stored) {
    FS.syncfs(false, function(error) {
      release();
      stored(!error);
    });
  });
};

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/vaurel');
  FS.mount(IDBFS, {}, '/vaurel');
  FS.chdir('/vaurel');
  addRunDependency('vaurel-folder');
  Module.page.takeFolder().then(function(read) {
    if (!read) Module.page.storageError = true;
    return Module.page.leaveFolder(false);
  }).then(function() { removeRunDependency('vaurel-folder'); });
});
