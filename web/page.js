// The page around the game: the start button (which also lets the browser play sound), the end of
// the game and its new start, and the export and import of the saved-games file that the browser
// keeps for the game. Loaded before vaurel.js, which takes this Module.
'use strict';

var savesPath = '/vaurel/vaurel.sauv';
var largestImport = 1 << 20;  // a saved-games file is nine short lines

function element(id) { return document.getElementById(id); }

function say(text) { element('message').textContent = text; }

var Module = {
  // As on the desktop, a program name ending in "muet" silences the opening: the address asks
  // for it with ?muet.
  thisProgram: new URLSearchParams(window.location.search).has('muet') ? './vaurelmuet' : './vaurel',
  onRuntimeInitialized: function() {
    // Made now, as the browser allows, and started by the click on the start button: making it
    // can take a noticeable moment, which would otherwise delay the opening.
    makeAudio();
    Module._vaurel_warm_up();
    element('chargement').hidden = true;
    element('commencer').disabled = false;
    element('exporter').disabled = false;
    element('importer').disabled = false;
    if (Module.storageError) say('Le navigateur ne garde pas les sauvegardes de cette page.');
  },
  gameOver: function() {
    Module.playing = false;
    element('plateau').hidden = true;
    element('accueil').hidden = false;
    element('fin').hidden = false;
    element('commencer').textContent = 'Recommencer une partie';
  },
};

function makeAudio() {
  try {
    var Audio = window.AudioContext || window.webkitAudioContext;
    if (!Module.audioContext && Audio) Module.audioContext = new Audio();
  } catch (e) {
    Module.audioContext = null;  // the game then plays its tones as silent pauses
  }
}

// The click lets the browser play sound: the audio context starts here, so the first notes are heard.
function start() {
  makeAudio();
  if (Module.audioContext && Module.audioContext.state == 'suspended') Module.audioContext.resume();
  element('accueil').hidden = true;
  element('plateau').hidden = false;
  say('');
  Module.playing = true;
  Module.callMain([]);
}

function exportSaves() {
  var bytes;
  try {
    bytes = Module.FS.readFile(savesPath);
  } catch (e) {
    say('Aucune partie n\'est sauvegardée dans ce navigateur : il n\'y a rien à exporter.');
    return;
  }
  var url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
  var link = document.createElement('a');
  link.href = url;
  link.download = 'vaurel.sauv';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
  say('Les sauvegardes sont téléchargées dans le fichier « vaurel.sauv ».');
}

// The file is read by the game's own reader first; only a file it reads whole replaces the one
// the browser keeps, by a complete copy renamed over it.
function importSaves(file) {
  var refused = 'Ce fichier n\'est pas un fichier de sauvegarde lisible par le jeu : '
      + 'les sauvegardes de ce navigateur n\'ont pas changé.';
  if (file.size > largestImport) {
    say(refused);
    return Promise.resolve();
  }
  return file.arrayBuffer().then(function(buffer) {
    var FS = Module.FS;
    try { FS.mkdir('/import'); } catch (e) {}
    FS.writeFile('/import/vaurel.sauv', new Uint8Array(buffer));
    var folder = Module._malloc(16);
    Module.stringToUTF8('/import', folder, 16);
    var games = Module._vaurel_saved_games_in(folder);
    Module._free(folder);
    FS.unlink('/import/vaurel.sauv');
    if (games < 0) {
      say(refused);
      return;
    }
    FS.writeFile(savesPath + '.import', new Uint8Array(buffer));
    FS.rename(savesPath + '.import', savesPath);
    return new Promise(function(resolve) { FS.syncfs(false, resolve); }).then(function(error) {
      if (error) {
        say('Le navigateur n\'a pas pu garder le fichier importé : rechargez la page et recommencez.');
        return;
      }
      var what = games == 0 ? 'Aucune partie importée' : games == 1 ? '1 partie importée'
                                                                   : games + ' parties importées';
      say(what + ' : le jeu lira ce fichier à son prochain démarrage'
          + (Module.playing ? ' (rechargez la page pour le relancer).' : '.'));
    });
  }).catch(function() {
    say('Le fichier n\'a pas pu être lu.');
  });
}

// A button or field used leaves the keys to the game again.
element('commencer').addEventListener('click', function() {
  element('commencer').blur();
  start();
});
element('exporter').addEventListener('click', function() {
  element('exporter').blur();
  exportSaves();
});
element('importer').addEventListener('change', function(e) {
  var input = e.target;
  input.blur();
  if (!input.files || input.files.length == 0) return;
  importSaves(input.files[0]).then(function() {
    input.value = '';
    input.dataset.imports = String(Number(input.dataset.imports || 0) + 1);  // for tools and tests
  });
});
// A device without a keyboard types in a hidden text field: this button brings up its keyboard.
if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) element('clavier').hidden = false;
element('clavier').addEventListener('click', function() { element('clavier-texte').focus(); });
