// The page around the game: the start button (which also lets the browser play sound), the end of
// the game and its new start, the export and import of the saved-games file that the browser
// keeps for the game, the layout on any screen (the controls under or beside the game, the game's
// own keys for touch screens), full screen, sound, and what the page says when the game cannot
// start. Loaded before vaurel.js, which takes this Module.
'use strict';

var savesPath = '/vaurel/vaurel.sauv';
var largestImport = 1 << 20;  // a saved-games file is nine short lines
var startedMuted = new URLSearchParams(window.location.search).has('muet');

function element(id) { return document.getElementById(id); }

function say(text) { element('message').textContent = text; }

// What the page's own texts ask of a finger on a touch screen and of a mouse elsewhere.
function tapWord() { return document.body.classList.contains('tactile') ? 'Touchez' : 'Cliquez'; }

// Instead of the loading text, which would otherwise stay forever.
function cannotStart(text) {
  element('chargement').hidden = true;
  element('commencer').disabled = true;
  element('plusieurs').disabled = true;
  element('erreur').textContent = text;
  element('erreur').hidden = false;
}

var servedFromFile = window.location.protocol == 'file:';
var fileMessage = 'Cette page doit être servie par un serveur web : ouverte comme un fichier, '
    + 'le navigateur refuse d\'en charger le jeu. Dans le dossier du jeu, lancez ./scripts/web '
    + 'puis ouvrez l\'adresse qu\'il affiche (http://localhost:8000), ou copiez le dossier '
    + 'build-web/site/ sur un serveur web.';

// vaurel.js or vaurel.wasm could not be had (no network, a server without them, a browser
// without WebAssembly).
function cannotLoad() {
  if (servedFromFile) return cannotStart(fileMessage);
  if (typeof WebAssembly != 'object') {
    return cannotStart('Ce navigateur ne sait pas faire tourner le jeu (il lui faut WebAssembly) : '
        + 'ouvrez cette page dans un navigateur récent.');
  }
  cannotStart('Le jeu n\'a pas pu être chargé : vérifiez la connexion puis rechargez la page.');
}

var Module = {
  // As on the desktop, a program name ending in "muet" silences the opening: the address asks
  // for it with ?muet.
  thisProgram: startedMuted ? './vaurelmuet' : './vaurel',
  onAbort: function() {
    if (!Module.page.ready) return cannotLoad();
    Module.page.inProgress = false;
    cannotStart('Le jeu s\'est arrêté sur une erreur : rechargez la page pour le relancer.');
    element('plateau').hidden = true;
    element('accueil').hidden = false;
  },
  onRuntimeInitialized: function() {
    Module.page.ready = true;
    // Made now, as the browser allows, and started by the click on the start button: making it
    // can take a noticeable moment, which would otherwise delay the opening.
    makeAudio();
    Module._vaurel_warm_up();
    element('chargement').hidden = true;
    element('commencer').disabled = false;
    element('plusieurs').disabled = false;
    element('exporter').disabled = false;
    element('importer').disabled = false;
    if (Module.page.storageError) say('Le navigateur ne garde pas les sauvegardes de cette page.');
    if (Module.page.roomReady) Module.page.roomReady();
  },
  // The page's one object: what its scripts (this one, petit-ecran.js, salon.js) and the program's
  // side of the platform (plateforme.js) share. Nothing else of ours is put on Module.
  page: {
    // The kinds of the raw input the page queues for the game, as the platform numbers them
    // (RawKind, src/ui/web_platform.cpp).
    kinds: {press: 0, release: 1, key: 2, resize: 3, message: 4},
    // The platform's input: the queue of raw input and the wait for it, the server's messages and
    // the wait for one, the drawing context (plateforme.js fills it in).
    input: {queue: [], wake: null, messages: [], wakeMessage: null, pointers: 0, running: false},
    small: null,         // the small screens' layout (petit-ecran.js)
    salon: null,         // the game across devices (salon.js)
    audio: null,         // the audio context, made as the browser allows, and its volume
    sound: null,
    muted: false,
    ready: false,        // the program can run
    playing: false,      // the program runs
    inProgress: false,   // a game is under way, which leaving the page would lose
    storageError: false, // the browser keeps no saved games for the page
    // Hooks: the browser's storage taken and let go (pre.js), the program's end, a frame shown,
    // a message for the server, a room to join instead of the single-screen game (salon.js).
    takeFolder: null,
    leaveFolder: null,
    folderHeld: null,
    gameOver: function() {
      Module.page.playing = false;
      element('touches').hidden = true;
      element('plateau').hidden = true;
      element('accueil').hidden = false;
      element('fin').hidden = false;
      element('commencer').textContent = 'Recommencer une partie';
    },
    gameShown: null,
    send: null,
    joinRoom: null,
    roomReady: null,
  },
};

// The tones go through one volume, which the mute button turns down at once.
function makeAudio() {
  try {
    var Audio = window.AudioContext || window.webkitAudioContext;
    if (!Module.page.audio && Audio) {
      Module.page.audio = new Audio();
      Module.page.sound = Module.page.audio.createGain();
      Module.page.sound.connect(Module.page.audio.destination);
      setMuted(Module.page.muted);
    }
  } catch (e) {
    Module.page.audio = null;  // the game then plays its tones as silent pauses
  }
}

function setMuted(muted) {
  Module.page.muted = muted;
  var button = element('muet');
  button.setAttribute('aria-pressed', muted ? 'true' : 'false');
  button.textContent = muted ? 'Remettre le son' : 'Couper le son';
  if (Module.page.sound) Module.page.sound.gain.value = muted ? 0 : 1;
}

// The click lets the browser play sound: the audio context starts here, so the first notes are heard.
function start() {
  makeAudio();
  if (Module.page.audio && Module.page.audio.state == 'suspended') Module.page.audio.resume();
  element('accueil').hidden = true;
  element('plateau').hidden = false;
  element('touches').hidden = !document.body.classList.contains('tactile');
  say('');
  Module.page.playing = true;
  Module.callMain([]);
}

// What the browser holds, which another tab may have changed since this one started.
function exportSaves() {
  return Module.page.takeFolder().then(function() {
    var bytes = null;
    try {
      bytes = Module.FS.readFile(savesPath);
    } catch (e) {
    }
    Module.page.leaveFolder(false);
    if (!bytes) {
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
  });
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
    // Replaces what the browser holds, under the folder's lock like a save.
    return Module.page.takeFolder().then(function() {
      FS.writeFile(savesPath + '.import', new Uint8Array(buffer));
      FS.rename(savesPath + '.import', savesPath);
      return Module.page.leaveFolder(true);
    }).then(function(stored) {
      if (!stored) {
        say('Le navigateur n\'a pas pu garder le fichier importé : rechargez la page et recommencez.');
        return;
      }
      var what = games == 0 ? 'Aucune partie importée' : games == 1 ? '1 partie importée'
                                                                   : games + ' parties importées';
      say(what + ' : le jeu lira ce fichier à son prochain démarrage'
          + (Module.page.playing ? ' (rechargez la page pour le relancer).' : '.'));
    });
  }).catch(function() {
    say('Le fichier n\'a pas pu être lu.');
  });
}

// A button or field used leaves the keys to the game again.
element('commencer').addEventListener('click', function() {
  element('commencer').blur();
  // A room's link, or a seat this device keeps in a room (web/salon.js), goes to that game.
  if (Module.page.joinRoom && Module.page.joinRoom()) return;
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
element('clavier').addEventListener('click', function() { element('clavier-texte').focus(); });
element('muet').addEventListener('click', function() {
  element('muet').blur();
  setMuted(!Module.page.muted);
});

// A touch screen gets buttons a finger wide, the game's Escape and Enter, and the button that
// brings up its keyboard (for the names of saved games), which types in a hidden text field.
function touchScreen() {
  if (document.body.classList.contains('tactile')) return;
  document.body.classList.add('tactile');
  var begin = element('commencer');
  begin.textContent = begin.textContent.replace(/^Cliquez/, 'Touchez');
  element('clavier').hidden = false;
  if (Module.page.playing) element('touches').hidden = false;
  arrange();
}
var coarse = window.matchMedia && (window.matchMedia('(pointer: coarse)').matches
                                   || window.matchMedia('(any-pointer: coarse)').matches);
if (coarse || navigator.maxTouchPoints > 0) touchScreen();
document.addEventListener('pointerdown', function(e) {
  if (e.pointerType == 'touch') touchScreen();
}, true);

// The controls go under the game or beside it, wherever the game is left larger: beside it on a
// phone held sideways or in a wide window. The game's area follows by itself (the platform
// watches its size).
var barHeight = 0;
function arrange() {
  var body = document.body;
  var touch = body.classList.contains('tactile');
  var strip = 150;
  if (!body.classList.contains('cote')) barHeight = element('outils').offsetHeight;
  var bar = Math.max(barHeight, touch ? 56 : 30);
  var width = window.innerWidth;
  var height = window.innerHeight;
  var under = Math.min(width / 1000, (height - bar) / 603);
  var beside = Math.min((width - strip) / 1000, height / 603);
  // Too small to read at any of both: the page's own layout (web/petit-ecran.js), the controls
  // under it upright and beside it sideways.
  var small = !!Module.page.small && Module.page.small.wanted(width, Math.max(height - bar, 1))
      && Module.page.small.wanted(width - strip, height);
  body.classList.toggle('petit', small);
  body.classList.toggle('cote', small ? width > height : beside > under);
  if (Module.page.small) Module.page.small.turn(small);
}
window.addEventListener('resize', arrange);
arrange();

// Full screen where the browser allows it; a phone then also keeps to landscape if it can.
var fullScreen = element('plein-ecran');
if (document.fullscreenEnabled) fullScreen.hidden = false;
fullScreen.addEventListener('click', function() {
  fullScreen.blur();
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(function() {});
    return;
  }
  document.documentElement.requestFullscreen().then(function() {
    if (screen.orientation && screen.orientation.lock && document.body.classList.contains('tactile')) {
      return screen.orientation.lock('landscape');
    }
  }).catch(function() {});
});
document.addEventListener('fullscreenchange', function() {
  var full = !!document.fullscreenElement;
  fullScreen.textContent = full ? 'Quitter le plein écran' : 'Plein écran';
  fullScreen.setAttribute('aria-pressed', full ? 'true' : 'false');
});

// Leaving the page during a game would lose it: the browser asks first. At the menu and the
// welcome nothing is lost that was not saved.
window.addEventListener('beforeunload', function(e) {
  if (!Module.page.inProgress) return;
  e.preventDefault();
  e.returnValue = '';
});

setMuted(startedMuted);
if (servedFromFile) {
  cannotStart(fileMessage);
} else if (typeof WebAssembly != 'object') {
  cannotLoad();
} else if ('serviceWorker' in navigator) {
  // Keeps the site for the next visits, played offline; a new version is taken at the next visit.
  window.addEventListener('load', function() {
    navigator.serviceWorker.register('service-worker.js').catch(function() {});
  });
}
