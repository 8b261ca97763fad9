// A game played across devices: the room's creation form, the invitations (links, QR codes, copy,
// the system's share sheet), joining by a link, watching by the room's code, and the page's
// connection to the game server. The form is the game's own screen (flow/room_form.h), drawn by
// the program started with --salon, which hands this file the server's request that makes the
// room. The game itself (the game screen, this device's turns) runs in the program started with
// --plusieurs: this file hands it every server message in the compact form its
// flow/remote_game.h describes, and sends the moves it makes. Loaded after page.js.
'use strict';

var roles = ['vaurel', 'rouge', 'jaune', 'violet', 'bleu', 'bleu-ciel'];
var roleNames = ['le vaurel', 'le détective rouge', 'le détective jaune', 'le détective violet',
                 'le détective bleu', 'le détective bleu ciel'];
var storedSeat = 'vaurel-salon';
var ticketNumbers = {metro: 0, bus: 1, taxi: 2, black: 3};

// The server's view in the compact form the game reads (flow/remote_game.h); `awaiting`: the game
// has not begun, invited devices have not all come.
function compactView(m, awaiting) {
  var lines = ['vue'];
  if (awaiting) lines.push('attente');
  if (m.calcul) lines.push('calcul ' + m.calcul.attente);
  var seats = m.sieges || {vaurel: false, detectives: []};
  var held = [0, 0, 0, 0, 0];
  (seats.detectives || []).forEach(function(d) { held[d] = 1; });
  lines.push('sieges ' + (seats.vaurel ? 1 : 0) + ' ' + held.join(' '));
  var c = m.configuration;
  lines.push('options ' + (c.black_tickets ? 1 : 0) + ' ' + (c.tickets_limites ? 1 : 0) + ' '
             + (c.vaurel == 'humain' ? 1 : 0));
  lines.push('tour ' + {vaurel: 0, detectives: 1, fin: 2}[m.tour]);
  lines.push('coups ' + m.coups_joues);
  var f = m.vaurel, t = f.tickets;
  lines.push('vaurel ' + [t.metro, t.bus, t.taxi, t.black, f.coups_doubles].join(' ')
             + (typeof f.station == 'number' ? ' ' + f.station : ''));
  m.detectives.forEach(function(d) {
    var player = {absent: 0, humain: 1, ordinateur: 2}[d.joueur];
    lines.push('detective ' + d.numero + ' ' + player
               + (player ? ' ' + [d.station, d.tickets.metro, d.tickets.bus, d.tickets.taxi].join(' ') : ''));
  });
  lines.push('lieux' + m.lieux_possibles.map(function(l) { return ' ' + l.station + ' ' + l.classe; }).join(''));
  m.tickets_utilises.forEach(function(turn) {
    lines.push('tickets' + turn.map(function(k) { return ' ' + ticketNumbers[k]; }).join(''));
  });
  if (m.detectives_a_jouer) lines.push('a_jouer' + m.detectives_a_jouer.map(function(d) { return ' ' + d; }).join(''));
  (m.marques || []).forEach(function(k) { lines.push('marque ' + k.numero + ' ' + k.station); });
  if (m.fin) {
    lines.push('fin ' + {vaurel_trouve: 0, vaurel_sur_detective: 1, vaurel_gagne: 2}[m.fin.issue] + ' '
               + (m.fin.detective || 0) + ' ' + m.fin.station_vaurel);
    var r = m.fin.trajet;
    if (r) {
      lines.push('trajet ' + [r.depuis_coup, r.depart].concat(r.detectives_depart).join(' '));
      r.coups.forEach(function(c) {
        var ticket = 'ticket' in c ? ticketNumbers[c.ticket] : -1;
        lines.push('etape ' + [c.coup, c.station, ticket, c.coup_double].concat(c.detectives).join(' '));
      });
    }
  }
  var destinations = function(prefix, by) {
    Object.keys(by).forEach(function(k) {
      lines.push(prefix + ticketNumbers[k] + by[k].map(function(s) { return ' ' + s; }).join(''));
    });
  };
  var a = m.a_jouer;
  if (a && a.joueur == 'vaurel') {
    lines.push('joue_vaurel ' + [a.depuis, a.doit_passer ? 1 : 0, a.coup_double_possible ? 1 : 0,
                                 a.coup_double_oblige ? 1 : 0, a.coup_double_en_cours ? 1 : 0,
                                 a.etapes_jouees.length].join(' '));
    destinations('dest_vaurel ', a.destinations);
  } else if (a && a.joueur == 'detectives') {
    a.detectives.forEach(function(d) {
      lines.push('joue_detective ' + d.numero);
      destinations('dest_detective ' + d.numero + ' ', d.destinations);
    });
  }
  return lines.join('\n');
}

// The device's seat in the room, kept by the browser so that a reload or a lost network brings it
// back: {salle, jeton}, or {salle, regarder: true} for a watcher.
function readSeat() {
  try {
    var s = JSON.parse(localStorage.getItem(storedSeat));
    return s && typeof s.salle == 'string' ? s : null;
  } catch (e) {
    return null;
  }
}
function keepSeat(seat) {
  try {
    if (seat) {
      localStorage.setItem(storedSeat, JSON.stringify(seat));
    } else {
      localStorage.removeItem(storedSeat);
    }
  } catch (e) {
  }
}

var salon = {
  form: false,       // the room's form is on the game's screen
  requested: false,  // the form asked for a room, not made yet
  socket: null,
  seat: null,        // what this device shows the server when it connects
  creating: null,    // the creation request, until the room is made
  started: false,    // the game screen runs
  failures: 0,       // connections lost or refused in a row
  view: null,        // the last view, as JSON
  presence: null,    // the last presences message
  everyoneCame: false,  // every invited device has been here at once: the game has begun
  handedAwaiting: false,  // the game was last handed a view that waits for the invited devices
  sentAt: [],        // when this device sent its moves (ms since the epoch), for the timing
  shownAt: [],       // when the game screen showed a new view
};
Module.page.salon = salon;  // for tools and tests

function now() { return performance.timeOrigin + performance.now(); }

function tellState(text) { element('etat-salon').textContent = text; }

// A page opened on this computer's own address (localhost) makes links no other device opens: the
// server tells the addresses by which other devices reach it (those of the local network when it
// serves there), and the links take the first.
var ownHost = /^(localhost|127\.[0-9.]+|\[::1\])$/.test(window.location.hostname);
function askAddresses() {
  if (!ownHost || !window.fetch) return;
  fetch('adresses', {cache: 'no-store'}).then(function(r) { return r.ok ? r.json() : null; }).then(function(j) {
    if (j && Array.isArray(j.adresses) && typeof j.adresses[0] == 'string' && /^https?:\/\/[^\/]+\/$/.test(j.adresses[0])) {
      salon.reachable = j.adresses[0].slice(0, -1);
    }
  }).catch(function() {});
}

function linkFor(seat) {
  var base = (salon.reachable || window.location.origin) + window.location.pathname;
  return base + '#' + (seat.jeton ? 'salle=' + seat.salle + '&jeton=' + seat.jeton : 'regarder=' + seat.salle);
}

function handToGame(text) {
  var v = Module.page.input, kinds = Module.page.kinds;
  v.messages.push(text);
  salon.pendingView = now();
  // A tap or a key not yet read answered an older screen (often while another device played, when
  // this one had no turn): it must not play a move on the screen this message brings.
  v.queue = v.queue.filter(function(e) { return e.kind == kinds.resize || e.kind == kinds.message; });
  // Also as input, so that the game leaves a choice that the new view makes out of date.
  if (v.running && v.push && !v.queue.some(function(e) { return e.kind == kinds.message; })) {
    v.push({kind: kinds.message, x: 0, y: 0, held: false, key: 0, reach: 0});
  }
  if (v.wakeMessage) {
    var wake = v.wakeMessage;
    v.wakeMessage = null;
    wake();
  }
}

// Whose turn it is, while others play, said in the page as in the game's prompt area.
function turnText(m) {
  if (m.tour == 'fin') return 'La partie est terminée.';
  if (m.calcul) return 'L\'ordinateur calcule son coup (environ ' + m.calcul.attente + ' s)…';
  var seats = m.sieges || {vaurel: false, detectives: []};
  if (m.tour == 'vaurel') return seats.vaurel ? 'À vous de jouer.' : 'Au tour du vaurel…';
  var others = (m.detectives_a_jouer || []).filter(function(d) { return seats.detectives.indexOf(d) < 0; });
  if (m.a_jouer) return 'À vous de jouer.';
  if (others.length > 0) return 'Au tour du détective ' + m.detectives[others[0]].nom + '…';
  return 'Au tour des détectives…';
}

// This device's turn comes: it vibrates where the browser allows it, plays a short tone unless the
// page is muted, and its title says so while the tab is hidden.
function signalTurn() {
  salon.turnsSignalled = (salon.turnsSignalled || 0) + 1;
  if (navigator.vibrate) navigator.vibrate(200);
  var audio = Module.page.audio;
  // A page that came back to its seat by itself has had no touch yet: the browser keeps it silent.
  if (!audio || audio.state != 'running') salon.silentTurns = (salon.silentTurns || 0) + 1;
  if (audio && audio.state == 'running' && !Module.page.muted) {
    var tone = audio.createOscillator();
    var gain = audio.createGain();
    var at = audio.currentTime;
    tone.frequency.value = 880;
    gain.gain.setValueAtTime(0.3, at);
    gain.gain.linearRampToValueAtTime(0, at + 0.15);
    tone.connect(gain);
    gain.connect(Module.page.sound || audio.destination);
    tone.start(at);
    tone.stop(at + 0.15);
  }
  if (document.hidden && !salon.title) {
    salon.title = document.title;
    document.title = 'À vous de jouer – ' + document.title;
  }
}
// The first touch or click lets the browser play sound, also on a page that came back by itself.
document.addEventListener('pointerdown', function() {
  if (!salon.started) return;
  makeAudio();
  if (Module.page.audio && Module.page.audio.state == 'suspended') Module.page.audio.resume();
}, true);
document.addEventListener('visibilitychange', function() {
  if (!document.hidden && salon.title) {
    document.title = salon.title;
    salon.title = null;
  }
});

function received(m) {
  if (m.type == 'salle_creee') {
    salon.form = salon.requested = false;
    salon.failures = 0;
    // The creating device keeps which seats it invited: it may invite one of them again.
    salon.seat = {salle: m.salle, jeton: m.jeton, invites: m.invitations.map(function(i) {
      return {appareil: i.appareil, sieges: i.sieges};
    })};
    keepSeat(salon.seat);
    showInvitations(m);
    moveToRoom();
  } else if (m.type == 'jeton_place') {
    // Come by its link: from now on this device shows its own secret, and the link is spent.
    salon.seat = {salle: m.salle, jeton: m.jeton};
    keepSeat(salon.seat);
  } else if (m.type == 'invitation') {
    showNewLink(m);
  } else if (m.type == 'nouvelle_invitation') {
    tellState('Nouvelle invitation pour ' + seatRoles(m.sieges).map(function(r) { return roleNames[r]; }).join(' et ')
              + ' : son ancien lien et son ancien appareil ne servent plus.');
  } else if (m.type == 'vue') {
    salon.failures = 0;
    // A turn of this device begins: its first view, or one of a later round (the views of the
    // others' moves may come as one, with no view between that is not this device's).
    var mine = turnText(m) == 'À vous de jouer.';
    var begins = m.a_jouer && (m.a_jouer.joueur != 'vaurel' || m.a_jouer.etapes_jouees.length == 0);
    if (mine && (!salon.myTurn || (begins && m.coups_joues != salon.turnMoves))) {
      salon.turnMoves = m.coups_joues;
      signalTurn();
    }
    salon.myTurn = mine;
    salon.view = m;
    handViewToGame();
    refreshState();
    element('rejouer').hidden = !(m.tour == 'fin' && salon.seat && salon.seat.jeton);
    element('code-partie').textContent = 'Code pour regarder : ' + m.salle;
    element('code-partie').hidden = false;
  } else if (m.type == 'refus') {
    handToGame('refus');
    tellState('Coup refusé : ' + m.message);
  } else if (m.type == 'presences') {
    tellPresence(m);
  } else if (m.type == 'erreur') {
    refused(m);
  }
}

// The game begins once every invited device has come: until then no device plays a turn, not even
// one that came early. A computer fugitive has already made his first move, hidden as any other,
// when the room was made. A device that leaves later holds up only its own turns.
function invitedAllHere(m) {
  return m.appareils.slice(1).every(function(here) { return here; });
}
function awaitingDevices() {
  if (salon.everyoneCame) return false;
  if (!salon.presence) return true;  // it follows the first view at once
  return !salon.presence.commencee && !invitedAllHere(salon.presence);
}
function handViewToGame() {
  salon.handedAwaiting = awaitingDevices();
  handToGame(compactView(salon.view, salon.handedAwaiting));
}

// The players still awaited, or the one whose device left: the game waits for them. Otherwise,
// whose turn it is.
function tellPresence(m) {
  salon.presence = m;
  if (invitedAllHere(m) || m.commencee) salon.everyoneCame = true;
  m.appareils.forEach(function(here, n) {
    var seat = element('place-' + n);
    if (seat) seat.textContent = here ? 'Connecté' : 'En attente de cet appareil…';
  });
  offerInvitingAgain(m);
  if (salon.view && salon.handedAwaiting != awaitingDevices()) handViewToGame();
  refreshState();
  // The creating device goes to the game by itself once everyone it invited has come.
  if (salon.everyoneCame && !salon.started && !element('invitation').hidden && salon.seat) becomePlayer(salon.seat);
}

function refreshState() {
  var missing = salon.presence ? salon.presence.appareils.filter(function(here) { return !here; }).length : 0;
  if (missing > 0) {
    tellState(salon.presence.commencee
                  ? 'Un joueur s\'est déconnecté : la partie l\'attend.'
                  : 'En attente des joueurs invités (' + missing + ' appareil' + (missing > 1 ? 's' : '') + ')…');
  } else if (salon.view) {
    tellState(turnText(salon.view));
  }
}

function refused(m) {
  var words = {
    jeton_invalide: 'Ce lien n\'ouvre aucune partie : il est incomplet, ou la partie n\'existe plus.',
    siege_occupe: 'Ce lien est déjà utilisé par un autre appareil : la place qu\'il ouvre est prise.',
    lien_utilise: 'Ce lien est déjà utilisé par un autre appareil : demandez une nouvelle invitation à l\'appareil '
                  + 'qui a créé la partie.',
    salle_inconnue: 'Aucune partie ne porte ce code.',
  };
  var text = words[m.code] || m.message;
  if (salon.requested) return formAgain('La partie n\'a pas été créée : ' + text);
  if (m.code == 'salle_ailleurs' || (m.code == 'stockage' && !salon.view)) {
    // Another server still holds the room, or none could read it: the connection is tried again.
    if (salon.socket) salon.socket.close();
    return;
  }
  if (m.code == 'lien_utilise' && salon.keptSeat && salon.seat == salon.linkSeat) {
    // Its link opened again, the device shows the secret it was given when it came by it.
    salon.seat = salon.keptSeat;
    keepSeat(salon.seat);
    var spent = salon.socket;
    salon.socket = null;
    if (spent) {
      spent.onclose = null;
      spent.close();
    }
    connect();
    return;
  }
  if (m.code == 'jeton_invalide' || m.code == 'siege_occupe' || m.code == 'salle_inconnue' || m.code == 'lien_utilise') {
    // This device has no seat there: it stops trying.
    keepSeat(null);
    salon.seat = null;
    if (salon.socket) salon.socket.close();
    salon.socket = null;
    leaveGameScreen();
    cannotJoin(text);
    return;
  }
  tellState(text);
}

function cannotJoin(text) {
  element('accueil').hidden = false;
  element('salon').hidden = true;
  element('erreur').textContent = text;
  element('erreur').hidden = false;
}

function hello() {
  if (salon.creating) return salon.creating;
  if (salon.seat.jeton) return {v: 1, type: 'rejoindre', salle: salon.seat.salle, jeton: salon.seat.jeton};
  return {v: 1, type: 'regarder', salle: salon.seat.salle};
}

// The room's code in the address leads every connection of a room to the same server, when several
// share the rooms behind a proxy; making a room goes to any of them.
function connect() {
  var address = (window.location.protocol == 'https:' ? 'wss://' : 'ws://') + window.location.host + '/jeu';
  if (salon.seat && !salon.creating) address += '?salle=' + encodeURIComponent(salon.seat.salle);
  var socket;
  try {
    socket = new WebSocket(address);
  } catch (e) {
    return lost();
  }
  salon.socket = socket;
  socket.onopen = function() {
    socket.send(JSON.stringify(hello()));
    salon.creating = null;
  };
  socket.onmessage = function(e) {
    if (socket != salon.socket) return;
    var m;
    try {
      m = JSON.parse(e.data);
    } catch (ignored) {
      return;
    }
    if (salon.record) salon.record.push(e.data);
    received(m);
  };
  socket.onclose = function() {
    if (socket != salon.socket) return;
    salon.socket = null;
    lost();
  };
}

// The room just made is held where its code leads: the creating device goes there at once, before its
// invited devices come, once the server that made the room has seen it leave.
function moveToRoom() {
  var old = salon.socket;
  if (!old) return;
  salon.socket = null;
  old.onclose = function() {
    if (!salon.socket && salon.seat) connect();
  };
  old.close();
}

// Tries again, sooner at first: a reload of the server or a short loss of network is back in a
// second or two.
function lost() {
  // The request went, and the answer was lost with the connection: the form asks again.
  if (salon.requested && !salon.creating) {
    return formAgain('La connexion au serveur s\'est perdue : la partie n\'a pas été créée.');
  }
  if (!salon.seat && !salon.creating) return;
  salon.failures++;
  var wait = Math.min(10, salon.failures);
  tellState(salon.failures <= 3 ? 'Connexion perdue : reconnexion en cours…'
                                 : 'Le serveur est injoignable : nouvel essai dans ' + wait + ' s…');
  setTimeout(connect, wait * 1000);
}

Module.page.send = function(json) {
  if (salon.form) return requestRoom(JSON.parse(json));
  salon.sentAt.push(now());
  if (salon.socket && salon.socket.readyState == WebSocket.OPEN) {
    salon.socket.send(json);
  } else {
    // Not lost: once back, the server's view asks for the move again.
    tellState('Connexion perdue : reconnexion en cours…');
  }
};
Module.page.gameShown = function() {
  if (salon.pendingView) {
    salon.shownAt.push(now());
    salon.pendingView = 0;
  }
};

function startGameScreen() {
  if (salon.started) return;
  salon.started = true;
  makeAudio();
  if (Module.page.audio && Module.page.audio.state == 'suspended') Module.page.audio.resume();
  element('accueil').hidden = true;
  element('salon').hidden = true;
  element('plateau').hidden = false;
  element('touches').hidden = !document.body.classList.contains('tactile');
  element('quitter-salon').hidden = false;
  // The saved games and the typing belong to the single-screen game.
  document.body.classList.add('plusieurs');
  Module.page.playing = true;
  Module.callMain(['--plusieurs']);
}

function leaveGameScreen() {
  element('plateau').hidden = true;
  element('rejouer').hidden = true;
}

// The creation form, on the game's screen; the page's buttons beside it are its Enter and Escape.
function showForm() {
  salon.form = true;
  element('accueil').hidden = true;
  element('salon').hidden = true;
  element('plateau').hidden = false;
  formControls(true);
  // Escape ends the form's program: back to the page's start, with the single-screen game.
  Module.page.gameOver = function() { window.location.reload(); };
  Module.callMain(['--salon']);
}
function formControls(shown) {
  ['creer-salon', 'salon-retour', 'regarder-form'].forEach(function(id) { element(id).hidden = !shown; });
  document.body.classList.toggle('formulaire', shown);
  arrange();
}
function pressKey(code) {
  var v = Module.page.input;
  if (v.push) v.push({kind: Module.page.kinds.key, x: 0, y: 0, held: false, key: code, reach: 0});
}

// The form's Enter: the server's request for the room, as the game made it.
function requestRoom(request) {
  salon.requested = true;
  element('creer-salon').disabled = true;
  salon.creating = request;
  connect();
}
function formAgain(text) {
  salon.requested = false;
  salon.creating = null;
  if (salon.socket) {
    var socket = salon.socket;
    salon.socket = null;
    socket.close();
  }
  tellState(text);
  element('creer-salon').disabled = false;
  handToGame('formulaire');
}

function seatRoles(seats) {
  var out = [];
  if (seats.vaurel) out.push(0);
  seats.detectives.forEach(function(d) { out.push(d + 1); });
  return out;
}

// The QR library is loaded only by a device that invites.
function withQrCodes(then) {
  if (typeof qrcode == 'function') return then();
  salon.qrWaiting = (salon.qrWaiting || []).concat([then]);
  if (salon.qrWaiting.length > 1) return;
  loadScript('qrcode.js', function() {}, function() {
    salon.qrWaiting.forEach(function(f) { f(); });
    salon.qrWaiting = [];
  });
}

// The clipboard's own interface exists only on a secure page: a page served over plain http on the
// home network copies the selected link the older way, and leaves it selected if even that fails.
function copyLink(link, shown, then) {
  var byHand = function() {
    var range = document.createRange();
    range.selectNodeContents(shown);
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    var done = false;
    try {
      done = document.execCommand('copy');
    } catch (e) {
    }
    then(done);
  };
  if (!navigator.clipboard) return byHand();
  navigator.clipboard.writeText(link).then(function() { then(true); }, byHand);
}

// The creating device, in the game, may invite again a device that is away (one that lost its secret):
// the server voids its old secret and link, and tells every device.
function offerInvitingAgain(m) {
  var box = element('reinviter');
  var invites = salon.started && salon.seat && salon.seat.invites;
  box.textContent = '';
  box.hidden = true;
  if (!invites) return;
  invites.forEach(function(invite) {
    if (m.appareils[invite.appareil]) return;
    var again = document.createElement('button');
    again.type = 'button';
    again.className = 'reinviter';
    again.dataset.appareil = invite.appareil;
    again.textContent = 'Inviter de nouveau ' + seatRoles(invite.sieges).map(function(r) { return roleNames[r]; }).join(' et ');
    again.addEventListener('click', function() {
      again.blur();
      if (salon.socket) salon.socket.send(JSON.stringify({v: 1, type: 'reinviter', appareil: invite.appareil}));
    });
    box.appendChild(again);
    box.hidden = false;
  });
}
function showNewLink(m) {
  var list = element('nouveaux-liens');
  list.textContent = '';
  list.appendChild(invitationBox(m.salle, m));
  list.hidden = false;
}

function showInvitations(m) {
  formControls(false);
  element('plateau').hidden = true;
  element('salon').hidden = false;
  element('invitation').hidden = false;
  element('code-salon').textContent = m.salle;
  var watch = element('lien-regarder');
  watch.href = watch.textContent = linkFor({salle: m.salle});
  withQrCodes(function() {
    var qr = qrcode(0, 'M');
    qr.addData(watch.href);
    qr.make();
    element('qr-regarder').src = qr.createDataURL(4, 4);
  });
  var note = element('liens-note');
  note.hidden = !ownHost;
  note.textContent = salon.reachable
      ? 'Les liens et les codes QR utilisent l\'adresse de cet ordinateur sur le réseau local : ' + salon.reachable + '/'
      : 'Ces liens et ces codes QR ne s\'ouvrent que sur cet ordinateur : pour inviter un téléphone ou un autre '
        + 'appareil, lancez le serveur avec ./scripts/serve --reseau, puis ouvrez cette page à l\'adresse réseau '
        + 'qu\'il affiche.';
  var list = element('liens');
  list.textContent = '';
  m.invitations.forEach(function(invitation) { list.appendChild(invitationBox(m.salle, invitation)); });
}

// One invited device's link, its QR code, its copy and share buttons, and whether it has come.
function invitationBox(salle, invitation) {
  var link = linkFor({salle: salle, jeton: invitation.jeton});
  var box = document.createElement('li');
  var who = seatRoles(invitation.sieges);
  var title = document.createElement('p');
  title.textContent = 'Pour ' + who.map(function(r) { return roleNames[r]; }).join(' et ') + ' :';
  box.appendChild(title);
  who.forEach(function(r, k) {
    var a = document.createElement('a');
    a.id = 'lien-' + roles[r];
    a.href = link;
    a.textContent = link;
    a.className = 'lien';
    a.hidden = k > 0;  // one link per device; its other roles' ids point at the same link
    box.appendChild(a);
  });
  var picture = document.createElement('img');
  picture.alt = 'Code QR du lien';
  picture.className = 'qr';
  withQrCodes(function() {
    var qr = qrcode(0, 'M');
    qr.addData(link);
    qr.make();
    picture.src = qr.createDataURL(4, 4);
  });
  box.appendChild(picture);
  var copy = document.createElement('button');
  copy.type = 'button';
  copy.className = 'copier';
  copy.textContent = 'Copier le lien';
  copy.addEventListener('click', function() {
    copyLink(link, box.querySelector('.lien'), function(done) {
      copy.textContent = done ? 'Lien copié' : 'Copie impossible : le lien est sélectionné';
    });
  });
  box.appendChild(copy);
  if (navigator.share) {
    var share = document.createElement('button');
    share.type = 'button';
    share.className = 'partager';
    share.textContent = 'Partager';
    share.addEventListener('click', function() {
      navigator.share({title: 'Le vaurel', text: 'Une partie du vaurel vous attend.', url: link}).catch(function() {});
    });
    box.appendChild(share);
  }
  var seat = document.createElement('p');
  seat.id = 'place-' + invitation.appareil;
  seat.textContent = 'En attente de cet appareil…';
  box.appendChild(seat);
  return box;
}

// The form comes from the program of the game across devices, which the page loads at its start.
element('plusieurs').addEventListener('click', function() {
  window.location.hash = 'creer';
  window.location.reload();
});
element('creer-salon').addEventListener('click', function() {
  element('creer-salon').blur();
  pressKey(13);
});
element('salon-retour').addEventListener('click', function() {
  element('salon-retour').blur();
  // A room asked for and not yet made: no longer wanted.
  if (salon.requested) return window.location.reload();
  pressKey(27);
});
// Watching from the start screen: its field, then its button.
element('regarder-accueil').addEventListener('submit', function(e) {
  e.preventDefault();
  var code = element('code-accueil').value.trim().toUpperCase();
  if (code) becomePlayer({salle: code, regarder: true});
});
element('regarder-form').addEventListener('submit', function(e) {
  e.preventDefault();
  var code = element('regarder-code').value.trim().toUpperCase();
  if (!code) return;
  becomePlayer({salle: code, regarder: true});
});
element('rejouer').addEventListener('click', function() {
  element('rejouer').blur();
  if (salon.socket) salon.socket.send(JSON.stringify({v: 1, type: 'rejouer'}));
});
element('quitter-salon').addEventListener('click', function() {
  element('quitter-salon').blur();
  if (!window.confirm('Quitter la partie ? Cet appareil ne la suivra plus et y perdra sa place.')) return;
  keepSeat(null);
  window.location.hash = '';
  window.location.reload();
});

// A link opened: its seat (or the watching) waits for the start click, for the sound. A seat kept
// from before comes back without asking once the game can run.
(function() {
  var fragment = new URLSearchParams(window.location.hash.slice(1));
  var seat = null;
  if (fragment.has('creer')) {
    // A reload of the form, or the way back from it, goes to the start.
    history.replaceState(null, '', window.location.pathname + window.location.search);
    salon.form = true;
    askAddresses();
    return;
  }
  if (fragment.get('salle') && fragment.get('jeton')) {
    seat = {salle: fragment.get('salle'), jeton: fragment.get('jeton')};
  } else if (fragment.get('regarder')) {
    seat = {salle: fragment.get('regarder'), regarder: true};
  }
  if (seat) {
    // The token leaves the address bar, where a screenshot or a shared screen would show it.
    history.replaceState(null, '', window.location.pathname + window.location.search);
    salon.linkSeat = seat;
    // A link this device came by before is spent: it then comes back with the secret it was given.
    var kept = readSeat();
    if (seat.jeton && kept && kept.jeton && kept.salle == seat.salle && kept.jeton != seat.jeton) salon.keptSeat = kept;
    element('commencer').textContent = tapWord() + (seat.jeton ? ' pour rejoindre la partie' : ' pour regarder la partie');
    return;
  }
  salon.keptSeat = readSeat();
  if (salon.keptSeat) element('commencer').textContent = tapWord() + ' pour reprendre la partie';
})();

// Called by page.js instead of the single-screen game when a room is to be joined.
Module.page.joinRoom = function() {
  var seat = salon.linkSeat || salon.keptSeat;
  if (!seat) return false;
  salon.seat = seat;
  keepSeat(seat);
  startGameScreen();
  connect();
  return true;
};
Module.page.roomReady = function() {
  if (!salon.program) return;
  // The saved games belong to the single-screen program.
  element('exporter').disabled = true;
  element('importer').disabled = true;
  if (salon.form) return showForm();
  if (salon.keptSeat && !salon.linkSeat) Module.page.joinRoom();
};

// The program: the single-screen game, or the game across devices when a room is to be joined
// (a second program, so that the single-screen page stays small).
function loadScript(name, failed, loaded) {
  var script = document.createElement('script');
  script.src = name;
  script.onerror = failed;
  if (loaded) script.onload = loaded;
  document.body.appendChild(script);
}
salon.program = !!(salon.linkSeat || salon.keptSeat || salon.form);
if (!servedFromFile && typeof WebAssembly == 'object') {
  loadScript(salon.program ? 'vaurel-plusieurs.js' : 'vaurel.js', cannotLoad);
}

// A device that has joined or made a room starts again as its player, with the game across devices.
function becomePlayer(seat) {
  keepSeat(seat);
  if (salon.socket) {
    salon.socket.onclose = null;
    salon.socket.close();
    salon.socket = null;
  }
  window.location.reload();
}
